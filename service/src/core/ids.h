#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace nimbrel::service {

// Cryptographically random bytes; aborts the request with an exception if the RNG fails.
std::string random_bytes(std::size_t n);
// Random UUID version 4, lower-case, 8-4-4-4-12.
std::string new_uuid();
bool is_uuid(std::string_view text);
// URL-safe random token (base64url without padding) from `bytes` random bytes.
std::string random_token(std::size_t bytes = 32);
// Lower-case hex of `bytes` random bytes.
std::string random_hex(std::size_t bytes);

// Message ids: 13-digit milliseconds + 6-digit sequence, so string order is time order even when
// many ids are made in the same millisecond or the clock steps back.
class MessageIdGenerator {
 public:
  std::string next(TimePoint now);

 private:
  long long last_ms_ = 0;
  long long seq_ = 0;
};

}  // namespace nimbrel::service
