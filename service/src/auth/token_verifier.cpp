/*
 * Turns a bearer token into a Principal. verify_jwt checks the token against the shared key,
 * settings and clock; then sub, email, name and picture are copied out, and all verified claims
 * are kept on the principal.
 */
#include "auth/token_verifier.h"

namespace nimbrel::service {

namespace {
std::string string_claim(const json::object& claims, std::string_view key) {
  auto* v = claims.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}
}  // namespace

std::variant<Principal, JwtError> TokenVerifier::verify_access_token(std::string_view token) const {
  // A leeway of zero seconds means a token fails as soon as the adjusted clock passes its expiry,
  // with no allowance for skew.
  auto result = verify_jwt(
      key_, token,
      {settings_.issuer_url(), settings_.audience, clock_.now(), std::chrono::seconds(0)});
  if (auto* err = std::get_if<JwtError>(&result)) return *err;
  auto& claims = std::get<json::object>(result);
  Principal p;
  p.sub = string_claim(claims, "sub");
  // A missing or non-string claim reads as empty, so a token without a string sub counts as
  // malformed.
  if (p.sub.empty()) return JwtError::malformed;
  p.email = string_claim(claims, "email");
  p.name = string_claim(claims, "name");
  p.picture = string_claim(claims, "picture");
  p.claims = std::move(claims);
  return p;
}

}  // namespace nimbrel::service
