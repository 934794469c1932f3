/*
 * Builds the token endpoint's JSON response: an access token and an ID token share one iat and exp
 * and are both signed with the service's signing key, and the body adds type, lifetime, scope and
 * an optional refresh token.
 */
#include "modules/idp/token_issuer.h"

#include "auth/jwt.h"

namespace nimbrel::service::idp {

// Splits scope on single spaces and compares each segment whole, e.g. for "openid offline_access"
// the first segment ends at index 6, the search restarts at 7, and the rest, "offline_access",
// matches; a prefix such as "open" never does.
bool scope_has(std::string_view scope, std::string_view item) {
  std::size_t start = 0;
  while (start <= scope.size()) {
    auto space = scope.find(' ', start);
    if (scope.substr(start, space - start) == item) return true;
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return false;
}

json::object token_response(const Services& services, const Identity& who, std::string_view scope,
                            std::string_view audience, std::string_view nonce,
                            const std::optional<std::string>& refresh_token) {
  const Settings& s = services.settings;
  auto now = services.clock.now();
  long long iat = unix_seconds(now);
  long long exp = iat + s.access_token_ttl_seconds;

  json::object access;
  access["iss"] = s.issuer_url();
  access["sub"] = who.sub;
  // The access token names the requested audience with the client as azp, while the ID token below
  // is addressed to the client itself.
  access["aud"] = audience;
  access["azp"] = s.client_id;
  access["scope"] = scope;
  access["iat"] = iat;
  access["exp"] = exp;
  access["email"] = who.email;
  access["name"] = who.name;
  access["picture"] = s.absolute_url(who.picture);

  json::object id;
  id["iss"] = s.issuer_url();
  id["sub"] = who.sub;
  id["aud"] = s.client_id;
  id["iat"] = iat;
  id["exp"] = exp;
  id["email"] = who.email;
  id["email_verified"] = true;
  id["name"] = who.name;
  // The part before '@'; an address without '@' is used whole, since find returns npos.
  id["nickname"] = who.email.substr(0, who.email.find('@'));
  id["picture"] = s.absolute_url(who.picture);
  id["updated_at"] = iso8601(now);
  if (!nonce.empty()) id["nonce"] = nonce;

  json::object body;
  body["access_token"] = sign_jwt(services.signing_key, access);
  body["id_token"] = sign_jwt(services.signing_key, id);
  body["token_type"] = "Bearer";
  body["expires_in"] = s.access_token_ttl_seconds;
  body["scope"] = scope;
  if (refresh_token) body["refresh_token"] = *refresh_token;
  return body;
}

}  // namespace nimbrel::service::idp
