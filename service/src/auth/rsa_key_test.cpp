/*
 * Checks that the signing key file is created once with owner-only mode and reloads to the same
 * key id and signatures. It also checks that loosened permissions are repaired and that the file
 * is named in the error when its contents are not a key.
 */
#include "auth/rsa_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files.h"
#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

TEST(RsaKey, GeneratedOnceWithOwnerOnlyModeAndReloadedFromDisk) {
  testing::TempDir dir;
  auto file = dir.path() / "signing-key.pem";
  RsaKey first = RsaKey::load_or_create(file);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second call reads the existing file rather than generating, so the key id must match.
  RsaKey again = RsaKey::load_or_create(file);
  EXPECT_EQ(again.key_id(), first.key_id());
  std::string sig = first.sign_sha256("payload");
  EXPECT_TRUE(again.verify_sha256("payload", sig));
  EXPECT_FALSE(again.verify_sha256("payload!", sig));

  json::object jwk = again.public_jwk();
  EXPECT_EQ(jwk.at("kty").as_string(), "RSA");
  EXPECT_EQ(jwk.at("kid").as_string(), first.key_id());
  EXPECT_EQ(jwk.count("d"), 0u);  // never the private part
}

TEST(RsaKey, LooseningPermissionsIsRepairedAndGarbageIsAClearError) {
  testing::TempDir dir;
  auto file = dir.path() / "signing-key.pem";
  RsaKey::load_or_create(file);
  ::chmod(file.c_str(), 0644);
  // Reloading after chmod 0644 must restore 0600.
  RsaKey::load_or_create(file);
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file that exists but is not PEM makes from_pem throw, and load_or_create must add the path
  // to the message.
  write_file_atomically(file, "not a key", true);
  try {
    RsaKey::load_or_create(file);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("signing-key.pem"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace nimbrel::service
