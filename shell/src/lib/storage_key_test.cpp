/*
 * Tests the storage key: the key file helpers directly, then StorageKeyService against an
 * in-memory keyring whose reachability, stored entry and willingness to store each test sets.
 * Every test gets its own empty temporary folder named after the process and the test, removed
 * again on teardown, so tests never see each other's key files. The Get helper needs the service
 * to call back before Get returns, which the fake keyring allows by answering synchronously.
 */
#include "lib/storage_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "lib/key_file.h"
#include "lib/key_material.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using platform::SecretStore;

// Permission bits only (the low nine bits), read with lstat so a symlink reports its own mode
// rather than its target's.
int Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 0777);
}

// A keyring in memory whose answers the test sets.
struct FakeKeyring : SecretStore {
  // Counts every lookup so a test can check the service asks only once; an unreachable keyring
  // answers kUnavailable, otherwise kFound with the stored entry or kMissing when none is set.
  void Lookup(std::function<void(LookupResult)> done) override {
    ++lookups;
    if (!reachable) return done({Status::kUnavailable, {}});
    done(entry ? LookupResult{Status::kFound, *entry} : LookupResult{Status::kMissing, {}});
  }
  // Fails when unreachable or told to refuse; otherwise the secret replaces the entry, so later
  // lookups find it.
  void Store(const std::string& secret, std::function<void(bool)> done) override {
    if (!reachable || refuse_store) return done(false);
    entry = secret;
    done(true);
  }
  bool reachable = true;
  bool refuse_store = false;
  std::optional<std::string> entry;
  int lookups = 0;
};

class StorageKeyTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test name, so parallel runs and different tests
  // never share files; leftovers from an earlier run are removed first, and keys_ is left for the
  // code under test to create.
  StorageKeyTest()
      : root_(fs::temp_directory_path() /
              ("nimbrel-key-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        keys_(root_ / "keys") {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~StorageKeyTest() override { fs::remove_all(root_); }

  // The callback must have run by the time Service::Get returns; when no key arrives, the test
  // fails with the service's error and an empty StorageKey is returned.
  static StorageKey Get(StorageKeyService& service) {
    std::optional<StorageKey> got;
    std::string error;
    service.Get([&](std::optional<StorageKey> key, const std::string& e) {
      got = std::move(key);
      error = e;
    });
    EXPECT_TRUE(got.has_value()) << error;
    return got.value_or(StorageKey{});
  }

  fs::path root_;
  fs::path keys_;
};

TEST_F(StorageKeyTest, KeyFileIsPrivateStableAndRegeneratedWhenCorrupt) {
  std::string error;
  const auto first = LoadOrCreateKeyFile(keys_, error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(IsValidStorageKey(*first));
  // The folder must be owner-only and the file owner read/write only, and a second load must
  // return the same key.
  EXPECT_EQ(Mode(keys_), 0700);
  EXPECT_EQ(Mode(keys_ / kKeyFileName), 0600);
  EXPECT_EQ(LoadOrCreateKeyFile(keys_, error), first);

  // Loosened permissions are tightened, the key kept.
  chmod(keys_.c_str(), 0755);
  chmod((keys_ / kKeyFileName).c_str(), 0644);
  EXPECT_EQ(LoadOrCreateKeyFile(keys_, error), first);
  EXPECT_EQ(Mode(keys_), 0700);
  EXPECT_EQ(Mode(keys_ / kKeyFileName), 0600);

  // None of these contents is a usable key: each must be replaced by a new valid key that differs
  // from the first, stays private, and is returned again on the next load.
  for (const char* junk :
       {"", "not base64 at all\n", "QUJD\n", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"}) {
    std::ofstream(keys_ / kKeyFileName, std::ios::trunc) << junk;
    const auto fresh = LoadOrCreateKeyFile(keys_, error);
    ASSERT_TRUE(fresh) << error;
    EXPECT_TRUE(IsValidStorageKey(*fresh)) << junk;
    EXPECT_NE(*fresh, *first);
    EXPECT_EQ(Mode(keys_ / kKeyFileName), 0600);
    EXPECT_EQ(LoadOrCreateKeyFile(keys_, error), fresh);
  }

  // A link planted in place of the file is not followed.
  const fs::path target = root_ / "elsewhere";
  // The link target holds the valid first key, so getting first back would show that the link had
  // been followed.
  std::ofstream(target) << *first << "\n";
  fs::remove(keys_ / kKeyFileName);
  fs::create_symlink(target, keys_ / kKeyFileName);
  const auto replaced = LoadOrCreateKeyFile(keys_, error);
  ASSERT_TRUE(replaced);
  EXPECT_FALSE(fs::is_symlink(keys_ / kKeyFileName));
  EXPECT_NE(*replaced, *first);
}

// With the keyring unreachable, the key falls back to the file and is marked unprotected; the
// second Get must be served from the settled key without another lookup.
TEST_F(StorageKeyTest, WithoutKeyringTheFileKeyIsUnprotectedAndStable) {
  FakeKeyring keyring;
  keyring.reachable = false;
  StorageKeyService service(&keyring, keys_);
  const StorageKey first = Get(service);
  EXPECT_FALSE(first.is_protected);
  EXPECT_TRUE(IsValidStorageKey(first.key));
  EXPECT_EQ(Get(service).key, first.key);
  EXPECT_EQ(keyring.lookups, 1) << "settled once per run";

  // A new service with no keyring at all must read the same file key, as a later run would.
  StorageKeyService restarted(nullptr, keys_);
  EXPECT_EQ(Get(restarted).key, first.key);
}

TEST_F(StorageKeyTest, KeyringKeyIsProtectedAndSurvivesRestarts) {
  FakeKeyring keyring;
  StorageKeyService service(&keyring, keys_);
  const StorageKey first = Get(service);
  EXPECT_TRUE(first.is_protected);
  EXPECT_EQ(keyring.entry, first.key);
  // A keyring that accepts the key must leave no key file behind.
  EXPECT_FALSE(fs::exists(keys_ / kKeyFileName));

  StorageKeyService restarted(&keyring, keys_);
  EXPECT_EQ(Get(restarted).key, first.key);
}

// A file key made while no keyring existed must be kept as the same value, now marked protected,
// with its file removed.
TEST_F(StorageKeyTest, FileKeyMovesIntoAKeyringThatAppearsLater) {
  std::string error;
  const auto file_key = LoadOrCreateKeyFile(keys_, error);
  ASSERT_TRUE(file_key);
  FakeKeyring keyring;
  StorageKeyService service(&keyring, keys_);
  const StorageKey key = Get(service);
  EXPECT_EQ(key.key, *file_key);
  EXPECT_TRUE(key.is_protected);
  EXPECT_FALSE(fs::exists(keys_ / kKeyFileName));
}

// An entry that is not a valid key must be replaced by a fresh key in the keyring; a keyring that
// answers lookups but refuses to store must leave a private file key instead.
TEST_F(StorageKeyTest, UnreadableKeyringEntryIsReplacedAndRefusedStoreFallsBack) {
  FakeKeyring keyring;
  keyring.entry = "garbage";
  StorageKeyService service(&keyring, keys_);
  const StorageKey key = Get(service);
  EXPECT_TRUE(key.is_protected);
  EXPECT_TRUE(IsValidStorageKey(key.key));
  EXPECT_EQ(keyring.entry, key.key);

  FakeKeyring locked;
  locked.refuse_store = true;
  StorageKeyService fallback(&locked, root_ / "other");
  const StorageKey file = Get(fallback);
  EXPECT_FALSE(file.is_protected);
  EXPECT_EQ(Mode(root_ / "other" / kKeyFileName), 0600);
}

}  // namespace
}  // namespace nimbrel
