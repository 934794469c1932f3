#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/single_instance.h"

namespace nimbrel::platform {

// Single instance without a message bus: an exclusive lock file in the data folder, and a Unix
// socket beside it through which later launches hand over their arguments.
class InstanceLock : public SingleInstance {
 public:
  // `forward`: when the folder is taken, pass our arguments to its owner instead of failing.
  InstanceLock(std::filesystem::path folder, bool forward);
  ~InstanceLock() override;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome Acquire(const std::vector<std::string>& args, std::string& error) override;

  // Listening socket once primary (non-blocking; poll it for input), else -1.
  int listen_fd() const { return listen_fd_; }

  // Accepts one waiting launch and reads its arguments; std::nullopt when none arrived intact.
  std::optional<std::vector<std::string>> AcceptForwarded();

 private:
  bool Listen(std::string& error);

  std::filesystem::path folder_;
  bool forward_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

}  // namespace nimbrel::platform
