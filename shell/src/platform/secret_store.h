#pragma once

#include <functional>
#include <string>

namespace nimbrel::platform {

// The system's keyring, for one secret of this installation. Implementations answer every call
// exactly once and within a bounded time (a locked keyring can otherwise wait on a prompt
// forever); an answer that takes too long is reported as kUnavailable.
class SecretStore {
 public:
  enum class Status { kFound, kMissing, kUnavailable };
  struct LookupResult {
    Status status = Status::kUnavailable;
    std::string secret;  // with kFound
  };

  virtual ~SecretStore() = default;
  virtual void Lookup(std::function<void(LookupResult)> done) = 0;
  // `done(true)` once the secret is stored.
  virtual void Store(const std::string& secret, std::function<void(bool stored)> done) = 0;
};

}  // namespace nimbrel::platform
