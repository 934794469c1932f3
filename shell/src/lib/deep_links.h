#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line_sink.h"

namespace nimbrel {

// Holds the deep link the process was started with and queues links that later launches forward
// to this instance, until the page is ready to receive them.
class DeepLinkIntake : public platform::CommandLineSink {
 public:
  explicit DeepLinkIntake(const std::vector<std::string>& launch_links);

  // The link given on this process's own command line, if any.
  const std::optional<std::string>& current() const { return current_; }

  // Takes the links that arrived since the last call, oldest first.
  std::vector<std::string> TakePending();

  // Called after links were queued.
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

  // `args` includes the forwarding program's name first.
  void OnForwardedCommandLine(const std::vector<std::string>& args) override;

 private:
  std::optional<std::string> current_;
  std::deque<std::string> pending_;
  std::function<void()> listener_;
};

}  // namespace nimbrel
