/*
 * Draws random bytes from OpenSSL and formats them as UUIDs, base64url tokens or hex, and
 * generates sortable message ids from a last millisecond and sequence kept between calls.
 */
#include "core/ids.h"

#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "auth/base64url.h"

namespace nimbrel::service {

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("random number generator failed");
  }
  return out;
}

std::string new_uuid() {
  std::string b = random_bytes(16);
  // Forces the version nibble to 4 and the top two bits of byte 8 to binary 10, the RFC 4122
  // variant.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, giving 36 characters grouped 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    auto byte = static_cast<unsigned char>(b[i]);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

bool is_uuid(std::string_view t) {
  if (t.size() != 36) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (t[i] != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(t[i]))) {
      return false;
    }
  }
  return true;
}

std::string random_token(std::size_t bytes) { return base64url_encode(random_bytes(bytes)); }

std::string random_hex(std::size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string raw = random_bytes(bytes);
  std::string out;
  out.reserve(raw.size() * 2);
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

std::string MessageIdGenerator::next(TimePoint now) {
  long long ms = unix_millis(now);
  // Two calls in millisecond 5 give "0000000000005000000" and then "0000000000005000001". After
  // sequence 999999 the id moves on to millisecond 6 even if the clock has not, and a clock that
  // steps back keeps counting on from the last id.
  if (ms > last_ms_) {
    last_ms_ = ms;
    seq_ = 0;
  } else {
    ++seq_;
    if (seq_ > 999999) {
      ++last_ms_;
      seq_ = 0;
    }
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%013lld%06lld", last_ms_, seq_);
  return buf;
}

}  // namespace nimbrel::service
