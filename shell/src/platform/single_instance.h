#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nimbrel::platform {

// Guarantees that one process at a time owns the per-user data folder; two engines on one folder
// lose each other's storage writes.
class SingleInstance {
 public:
  enum class Outcome {
    kPrimary,    // this process owns the folder and should run
    kForwarded,  // another process owns it and has received our arguments; exit quietly
    kFailed,     // another process owns it and could not be reached
  };

  virtual ~SingleInstance() = default;
  virtual Outcome Acquire(const std::vector<std::string>& args, std::string& error) = 0;
};

}  // namespace nimbrel::platform
