#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line_sink.h"

namespace nimbrel {

// Deep links for the page: the one this process was started with and those later launches
// forward to it. Each is held until the page listens and then delivered exactly once; a page
// that reloads must listen again and does not see links it already had.
class DeepLinkIntake : public platform::CommandLineSink {
 public:
  explicit DeepLinkIntake(const std::vector<std::string>& launch_links);

  // The link given on this process's own command line, if any.
  const std::optional<std::string>& current() const { return current_; }

  // Hands links to the page; false when the page cannot take them now (they stay held).
  using Emitter = std::function<bool(const std::vector<std::string>& links)>;
  void SetEmitter(Emitter emitter) { emitter_ = std::move(emitter); }

  // The page subscribed: held links go out now, later ones as they come.
  void Listen();
  // A new document replaced the page; hold links until it listens.
  void OnPageChanged() { listening_ = false; }

  // `args` includes the forwarding program's name first.
  void OnForwardedCommandLine(const std::vector<std::string>& args) override;

 private:
  void Flush();

  std::optional<std::string> current_;
  std::deque<std::string> pending_;
  Emitter emitter_;
  bool listening_ = false;
};

}  // namespace nimbrel
