#include "lib/storage_key.h"

#include <utility>

#include "lib/key_file.h"
#include "lib/key_material.h"

namespace nimbrel {

using platform::SecretStore;

StorageKeyService::StorageKeyService(SecretStore* secrets, std::filesystem::path key_folder)
    : secrets_(secrets), key_folder_(std::move(key_folder)) {}

void StorageKeyService::Get(Done done) {
  if (settled_) {
    done(settled_, "");
    return;
  }
  waiting_.push_back(std::move(done));
  if (waiting_.size() > 1) return;  // a lookup is already under way
  if (secrets_ == nullptr) {
    UseFile();
    return;
  }
  secrets_->Lookup([this](SecretStore::LookupResult result) { OnLookup(std::move(result)); });
}

void StorageKeyService::OnLookup(SecretStore::LookupResult result) {
  switch (result.status) {
    case SecretStore::Status::kFound:
      if (IsValidStorageKey(result.secret)) {
        // A key left in the file by a run without keyring is now superseded.
        RemoveKeyFile(key_folder_);
        Finish(StorageKey{std::move(result.secret), true}, "");
        return;
      }
      // The entry exists but holds no usable key (reset or damaged keyring): what it protected
      // is lost either way, so start over with a new one and the client signs in again.
      if (auto fresh = NewStorageKey()) {
        StoreNew(std::move(*fresh));
      } else {
        Finish(std::nullopt, "the system gave no random bytes for a new key");
      }
      return;
    case SecretStore::Status::kMissing:
      // First run with a keyring, or one after running without: keep a file key so the data it
      // encrypted stays readable.
      if (auto from_file = ReadKeyFile(key_folder_)) {
        StoreNew(std::move(*from_file));
      } else if (auto fresh = NewStorageKey()) {
        StoreNew(std::move(*fresh));
      } else {
        Finish(std::nullopt, "the system gave no random bytes for a new key");
      }
      return;
    case SecretStore::Status::kUnavailable:
      UseFile();
      return;
  }
}

void StorageKeyService::StoreNew(std::string key) {
  secrets_->Store(key, [this, key](bool stored) {
    if (!stored) {
      UseFile();
      return;
    }
    RemoveKeyFile(key_folder_);
    Finish(StorageKey{key, true}, "");
  });
}

void StorageKeyService::UseFile() {
  std::string error;
  auto key = LoadOrCreateKeyFile(key_folder_, error);
  if (!key) {
    Finish(std::nullopt, "no keyring answered and the key file failed: " + error);
    return;
  }
  Finish(StorageKey{std::move(*key), false}, "");
}

void StorageKeyService::Finish(std::optional<StorageKey> key, const std::string& error) {
  // A failure is not settled: the next call tries again.
  if (key) settled_ = key;
  std::vector<Done> waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(key, error);
}

}  // namespace nimbrel
