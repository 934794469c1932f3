/*
 * Produces and checks compact RS256 tokens. sign_jwt base64url-encodes a JSON header and the
 * claims, joins them with a dot and appends the signature over that joined text. verify_jwt splits
 * the token at exactly two dots and decodes all three parts. It then checks, in a fixed order, the
 * algorithm, signature, issuer, audience, expiry and not-before, and returns the first failure as
 * a JwtError that describe turns into a message.
 */
#include "auth/jwt.h"

#include "auth/base64url.h"

namespace nimbrel::service {

std::string_view describe(JwtError e) {
  switch (e) {
    case JwtError::malformed:
      return "Invalid token.";
    case JwtError::unsupported_algorithm:
      return "Invalid token algorithm.";
    case JwtError::bad_signature:
      return "Invalid token signature.";
    case JwtError::wrong_issuer:
      return "Invalid token issuer.";
    case JwtError::wrong_audience:
      return "Invalid token audience.";
    case JwtError::expired:
      return "Signature has expired.";
    case JwtError::not_yet_valid:
      return "Token is not yet valid.";
  }
  // Reached only for a value outside the enumerators, which the switch does not cover.
  return "Invalid token.";
}

std::string sign_jwt(const RsaKey& key, const json::object& claims) {
  json::object header;
  header["alg"] = "RS256";
  header["typ"] = "JWT";
  header["kid"] = key.key_id();
  std::string signing_input =
      base64url_encode(json::serialize(header)) + "." + base64url_encode(json::serialize(claims));
  return signing_input + "." + base64url_encode(key.sign_sha256(signing_input));
}

namespace {

std::optional<json::object> decode_part(std::string_view part) {
  auto bytes = base64url_decode(part);
  if (!bytes) return std::nullopt;
  json::error_code ec;
  json::value v = json::parse(*bytes, ec);
  if (ec || !v.is_object()) return std::nullopt;
  return std::move(v.as_object());
}

std::optional<long long> numeric_date(const json::object& claims, std::string_view key) {
  auto* v = claims.if_contains(key);
  if (!v) return std::nullopt;
  if (v->is_int64()) return v->as_int64();
  if (v->is_uint64()) return static_cast<long long>(v->as_uint64());
  // Fractional dates are truncated toward zero by the cast.
  if (v->is_double()) return static_cast<long long>(v->as_double());
  return std::nullopt;
}

}  // namespace

std::variant<json::object, JwtError> verify_jwt(const RsaKey& key, std::string_view token,
                                                const JwtExpectations& expect) {
  auto dot1 = token.find('.');
  if (dot1 == std::string_view::npos) return JwtError::malformed;
  auto dot2 = token.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos) {
    return JwtError::malformed;
  }
  auto header = decode_part(token.substr(0, dot1));
  auto claims = decode_part(token.substr(dot1 + 1, dot2 - dot1 - 1));
  auto signature = base64url_decode(token.substr(dot2 + 1));
  if (!header || !claims || !signature) return JwtError::malformed;
  auto* alg = header->if_contains("alg");
  // Checked before the signature, so a header naming any other algorithm, none included, is
  // refused whatever the signature holds.
  if (!alg || !alg->is_string() || alg->as_string() != "RS256") {
    return JwtError::unsupported_algorithm;
  }
  // The signature covers the first two segments exactly as sent, not a re-serialization of the
  // decoded JSON.
  if (!key.verify_sha256(token.substr(0, dot2), *signature)) return JwtError::bad_signature;

  auto* iss = claims->if_contains("iss");
  if (!iss || !iss->is_string() || iss->as_string() != expect.issuer) return JwtError::wrong_issuer;

  bool audience_ok = false;
  if (auto* aud = claims->if_contains("aud")) {
    if (aud->is_string()) {
      audience_ok = aud->as_string() == expect.audience;
    } else if (aud->is_array()) {
      for (const auto& a : aud->as_array()) {
        if (a.is_string() && a.as_string() == expect.audience) audience_ok = true;
      }
    }
  }
  if (!audience_ok) return JwtError::wrong_audience;

  long long now = unix_seconds(expect.now);
  long long leeway = expect.leeway.count();
  auto exp = numeric_date(*claims, "exp");
  // A token without exp is refused as malformed rather than treated as never expiring.
  if (!exp) return JwtError::malformed;
  // The token counts as expired once now reaches exp plus leeway. With exp 100 and 30 seconds of
  // leeway, now 129 passes and now 130 fails.
  if (now >= *exp + leeway) return JwtError::expired;
  if (auto nbf = numeric_date(*claims, "nbf"); nbf && now + leeway < *nbf) {
    return JwtError::not_yet_valid;
  }
  return std::move(*claims);
}

}  // namespace nimbrel::service
