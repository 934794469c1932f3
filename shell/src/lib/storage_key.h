#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/secret_store.h"

namespace nimbrel {

struct StorageKey {
  std::string key;  // base64 of 32 bytes; never written to a log
  bool is_protected = false;
};

// The per-installation key the client encrypts its tokens with. It lives in the system keyring;
// where none answers, in a private file (and the client is told it is unprotected). Settled once
// per run, so every call in a run sees the same key.
class StorageKeyService {
 public:
  // `secrets` may be null (no keyring support at all).
  StorageKeyService(platform::SecretStore* secrets, std::filesystem::path key_folder);

  // `done` gets the key, or std::nullopt with a reason when neither place can hold one.
  using Done = std::function<void(std::optional<StorageKey>, const std::string& error)>;
  void Get(Done done);

 private:
  void OnLookup(platform::SecretStore::LookupResult result);
  void StoreNew(std::string key);
  void UseFile();
  void Finish(std::optional<StorageKey> key, const std::string& error);

  platform::SecretStore* secrets_;
  std::filesystem::path key_folder_;
  std::optional<StorageKey> settled_;
  std::vector<Done> waiting_;
};

}  // namespace nimbrel
