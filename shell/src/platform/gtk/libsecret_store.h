#pragma once

#include <string>

#include "platform/secret_store.h"

namespace nimbrel::platform::gtk {

// The storage key's entry in the Secret Service keyring, one per data folder. Every call gives up
// after kTimeoutMs: a locked keyring may otherwise sit on an unlock prompt nobody answers.
class LibsecretStore : public SecretStore {
 public:
  static constexpr unsigned kTimeoutMs = 3000;

  explicit LibsecretStore(std::string data_dir) : data_dir_(std::move(data_dir)) {}

  void Lookup(std::function<void(LookupResult)> done) override;
  void Store(const std::string& secret, std::function<void(bool stored)> done) override;

 private:
  std::string data_dir_;
};

}  // namespace nimbrel::platform::gtk
