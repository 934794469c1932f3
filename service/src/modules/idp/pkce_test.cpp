/*
 * Tests S256 verification against the RFC 7636 example and the length and alphabet bounds of
 * verifier text.
 */
#include "modules/idp/pkce.h"

#include <gtest/gtest.h>

namespace nimbrel::service::idp {
namespace {

TEST(Pkce, S256MatchesTheRfcExampleAndNothingElse) {
  // RFC 7636, appendix B.
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
  EXPECT_TRUE(verify_pkce_s256(verifier, challenge));
  // Appending one character changes the SHA-256 result, and dropping the challenge's first
  // character fails the size check.
  EXPECT_FALSE(verify_pkce_s256(verifier + "x", challenge));
  EXPECT_FALSE(verify_pkce_s256(verifier, challenge.substr(1)));
  // "plain" would compare verifier and challenge directly; that must not pass.
  EXPECT_FALSE(verify_pkce_s256(challenge, challenge));
  EXPECT_FALSE(verify_pkce_s256("short", challenge));
}

TEST(Pkce, VerifierShape) {
  EXPECT_TRUE(is_valid_pkce_text(std::string(43, 'a')));
  EXPECT_TRUE(is_valid_pkce_text(std::string(128, '~')));
  EXPECT_FALSE(is_valid_pkce_text(std::string(42, 'a')));
  EXPECT_FALSE(is_valid_pkce_text(std::string(129, 'a')));
  // This input is 43 characters long, so only the disallowed plus sign makes it fail.
  EXPECT_FALSE(is_valid_pkce_text(std::string(42, 'a') + "+"));
}

}  // namespace
}  // namespace nimbrel::service::idp
