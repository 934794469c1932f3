#include "auth/subject.h"

#include <openssl/evp.h>

#include <cctype>

namespace nimbrel::service {

std::string subject_for_email(std::string_view email) {
  std::string normalized;
  for (char c : email)
    normalized.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(normalized.data(), normalized.size(), md, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "email|";
  for (unsigned int i = 0; i < 12; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 15]);
  }
  return out;
}

}  // namespace nimbrel::service
