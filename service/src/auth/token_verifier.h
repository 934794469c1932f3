#pragma once

#include <string_view>
#include <variant>

#include "auth/jwt.h"
#include "auth/principal.h"
#include "core/clock.h"
#include "core/settings.h"

namespace nimbrel::service {

// Checks the bearer tokens of API requests: our signature, our issuer, the API audience, expiry.
class TokenVerifier {
 public:
  TokenVerifier(const RsaKey& key, const Settings& settings, const Clock& clock)
      : key_(key), settings_(settings), clock_(clock) {}

  std::variant<Principal, JwtError> verify_access_token(std::string_view token) const;

 private:
  const RsaKey& key_;
  const Settings& settings_;
  const Clock& clock_;
};

}  // namespace nimbrel::service
