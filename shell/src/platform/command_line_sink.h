#pragma once

#include <string>
#include <vector>

namespace nimbrel::platform {

// Where the platform delivers command lines: the one this process started with, and those that
// later launches forwarded to it instead of starting a second instance.
class CommandLineSink {
 public:
  virtual ~CommandLineSink() = default;
  virtual void OnForwardedCommandLine(const std::vector<std::string>& args) = 0;
};

}  // namespace nimbrel::platform
