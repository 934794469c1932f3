/*
 * Wraps an OpenSSL RSA key for RS256 signing. Generating a key, parsing PEM and loading the file
 * each end in the private constructor. It rejects non-RSA keys and computes the base64url modulus,
 * exponent and key id once, so public_jwk and key_id are plain reads afterwards. OpenSSL failures
 * become std::runtime_error carrying the first queued error, and owned OpenSSL objects are
 * released through the deleter types.
 */
#include "auth/rsa_key.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <stdexcept>
#include <vector>

#include "auth/base64url.h"
#include "core/files.h"

namespace nimbrel::service {

namespace {

[[noreturn]] void openssl_fail(const std::string& what) {
  // Takes the oldest error on the thread's queue; when the queue is empty the message stays
  // 'unknown error'.
  unsigned long err = ERR_get_error();
  char buf[256] = "unknown error";
  if (err) ERR_error_string_n(err, buf, sizeof buf);
  throw std::runtime_error(what + ": " + buf);
}

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct CtxDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_free(b); }
};

// Big-endian with no leading zero bytes, the form a JWK uses for n and e.
std::string bn_bytes(const BIGNUM* bn) {
  std::string out(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string sha256(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1) {
    openssl_fail("sha256");
  }
  return std::string(reinterpret_cast<char*>(md), len);
}

}  // namespace

// key_ takes ownership in the initializer list, so the key is freed even when a check below
// throws.
RsaKey::RsaKey(EVP_PKEY* key) : key_(key, Deleter{}) {
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) throw std::runtime_error("signing key is not RSA");
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    // Either number may have been allocated before the other read failed; BN_free ignores null.
    BN_free(n);
    BN_free(e);
    openssl_fail("read RSA key");
  }
  std::unique_ptr<BIGNUM, BnDeleter> n_owner(n), e_owner(e);
  n_b64_ = base64url_encode(bn_bytes(n));
  e_b64_ = base64url_encode(bn_bytes(e));
  // Only the required members, in sorted order and without whitespace, are hashed with SHA-256 to
  // give the thumbprint used as kid.
  std::string canonical = R"({"e":")" + e_b64_ + R"(","kty":"RSA","n":")" + n_b64_ + R"("})";
  kid_ = base64url_encode(sha256(canonical));
}

RsaKey RsaKey::generate(int bits) {
  std::unique_ptr<EVP_PKEY_CTX, CtxDeleter> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1) {
    openssl_fail("RSA key generation");
  }
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_generate(ctx.get(), &key) != 1) openssl_fail("RSA key generation");
  return RsaKey(key);
}

RsaKey RsaKey::from_pem(std::string_view pem) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) openssl_fail("read key");
  // With no password callback or passphrase, only an unencrypted private key loads; the
  // constructor then rejects any key that is not RSA.
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
  if (!key) openssl_fail("signing key is not a PEM private key");
  return RsaKey(key);
}

RsaKey RsaKey::load_or_create(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) {
    struct stat st {};
    // Any group or other permission bit triggers a reset to read and write for the owner only.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
      // Someone loosened the permissions; tighten them rather than keep a readable secret.
      std::filesystem::permissions(
          file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    try {
      return from_pem(read_file(file));
    } catch (const std::exception& e) {
      throw std::runtime_error(file.string() + ": " + e.what());
    }
  }
  RsaKey key = generate();
  write_file_atomically(file, key.private_pem(), true);
  return key;
}

std::string RsaKey::private_pem() const {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    openssl_fail("write key");
  }
  // data points into the BIO's own memory, so it is copied into the string before bio frees it.
  char* data = nullptr;
  long len = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(len));
}

std::string RsaKey::sign_sha256(std::string_view data) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  std::size_t len = 0;
  // The first EVP_DigestSign, given a null buffer, only reports the maximum signature size. The
  // second call writes the signature and updates len to the real size.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()),
                     data.size()) != 1) {
    openssl_fail("sign");
  }
  std::string sig(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    openssl_fail("sign");
  }
  sig.resize(len);
  return sig;
}

bool RsaKey::verify_sha256(std::string_view data, std::string_view signature) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1) {
    openssl_fail("verify");
  }
  int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size());
  // A failed verification leaves entries on the error queue. Clearing them stops a later
  // openssl_fail from reporting this stale error.
  ERR_clear_error();
  return rc == 1;
}

// Publishes only n and e, never the private parameters.
json::object RsaKey::public_jwk() const {
  json::object jwk;
  jwk["kty"] = "RSA";
  jwk["use"] = "sig";
  jwk["alg"] = "RS256";
  jwk["kid"] = kid_;
  jwk["n"] = n_b64_;
  jwk["e"] = e_b64_;
  return jwk;
}

}  // namespace nimbrel::service
