#pragma once

#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/net.h"

namespace nimbrel::service {

// The identity provider's RS256 signing key. Generated on first start and kept in the data folder
// with owner-only permissions; there is no key in the binary.
class RsaKey {
 public:
  static RsaKey generate(int bits = 2048);
  // Loads data_dir/file, generating and saving it first when it does not exist.
  static RsaKey load_or_create(const std::filesystem::path& file);
  static RsaKey from_pem(std::string_view pem);

  std::string private_pem() const;
  std::string sign_sha256(std::string_view data) const;
  bool verify_sha256(std::string_view data, std::string_view signature) const;
  // RFC 7638 thumbprint, used as "kid".
  const std::string& key_id() const { return kid_; }
  // The public key as a JWK ({"kty","use","alg","kid","n","e"}).
  json::object public_jwk() const;

 private:
  struct Deleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  explicit RsaKey(EVP_PKEY* key);
  std::shared_ptr<EVP_PKEY> key_;
  std::string n_b64_;
  std::string e_b64_;
  std::string kid_;
};

}  // namespace nimbrel::service
