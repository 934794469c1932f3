#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "auth/rsa_key.h"
#include "core/clock.h"
#include "core/net.h"

namespace nimbrel::service {

enum class JwtError {
  malformed,
  unsupported_algorithm,
  bad_signature,
  wrong_issuer,
  wrong_audience,
  expired,
  not_yet_valid,
};

std::string_view describe(JwtError e);

// Compact JWS with RS256; adds the header {"alg":"RS256","typ":"JWT","kid":...}.
std::string sign_jwt(const RsaKey& key, const json::object& claims);

struct JwtExpectations {
  std::string issuer;
  std::string audience;  // matches "aud" as a string or as one entry of an array
  TimePoint now;
  std::chrono::seconds leeway{30};
};

// Verifies signature (RS256 only, never "none" or HMAC), issuer, audience, exp and nbf. Returns
// the claims or the first failure.
std::variant<json::object, JwtError> verify_jwt(const RsaKey& key, std::string_view token,
                                                const JwtExpectations& expect);

}  // namespace nimbrel::service
