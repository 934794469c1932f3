/*
 * Checks PKCE verifier text and verifies S256 challenges: the verifier's shape is checked first,
 * then it is hashed with SHA-256 and base64url-encoded, and the result is compared with the
 * challenge in constant time.
 */
#include "modules/idp/pkce.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <string>

#include "auth/base64url.h"

namespace nimbrel::service::idp {

bool is_valid_pkce_text(std::string_view text) {
  if (text.size() < 43 || text.size() > 128) return false;
  for (char c : text) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' &&
        c != '~') {
      return false;
    }
  }
  return true;
}

std::string pkce_challenge_s256(std::string_view verifier) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(verifier.data(), verifier.size(), md, &len, EVP_sha256(), nullptr);
  return base64url_encode(std::string_view(reinterpret_cast<char*>(md), len));
}

bool verify_pkce_s256(std::string_view verifier, std::string_view challenge) {
  if (!is_valid_pkce_text(verifier)) return false;
  std::string expected = pkce_challenge_s256(verifier);
  // The size check comes first because CRYPTO_memcmp compares one fixed length; a challenge of any
  // other length is refused before any bytes are compared.
  return expected.size() == challenge.size() &&
         CRYPTO_memcmp(expected.data(), challenge.data(), expected.size()) == 0;
}

}  // namespace nimbrel::service::idp
