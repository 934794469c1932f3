/*
 * Keeps pending sign-in requests, issued codes and spent codes in three ExpiringMaps keyed by
 * random tokens, each entry stamped with an expiry from the injected clock. redeem moves a code
 * from codes_ into redeemed_, which is what lets a later attempt be reported as reused rather than
 * unknown.
 */
#include "modules/idp/authorization_store.h"

#include "core/ids.h"

namespace nimbrel::service::idp {

std::string AuthorizationStore::save_request(AuthorizationRequest request) {
  auto now = clock_.now();
  std::string id = random_token(24);
  requests_.insert(id, std::move(request), now + kRequestLifetime, now);
  return id;
}

std::optional<AuthorizationRequest> AuthorizationStore::find_request(std::string_view id) {
  const auto* found = requests_.find(std::string(id));
  // Expiry is checked here, so an entry still in the map past its time reads as absent; the
  // request is returned as a copy and stays stored until dropped.
  if (!found || clock_.now() >= found->expires_at) return std::nullopt;
  return found->value;
}

void AuthorizationStore::drop_request(std::string_view id) { requests_.take(std::string(id)); }

std::string AuthorizationStore::issue_code(AuthorizationRequest request, Identity identity,
                                           std::string session_hash) {
  auto now = clock_.now();
  std::string code = random_token(32);
  codes_.insert(code,
                AuthorizationCode{std::move(request), std::move(identity), new_uuid(),
                                  std::move(session_hash)},
                now + code_ttl_, now);
  return code;
}

std::variant<AuthorizationCode, CodeError> AuthorizationStore::redeem(std::string_view code,
                                                                      std::string* reused_family) {
  std::string key(code);
  auto now = clock_.now();
  // The spent list is checked first: once a code is taken from codes_, only this record tells
  // replay from an unknown code, and it lapses after kRedeemedMemory.
  if (const auto* spent = redeemed_.find(key); spent && now < spent->expires_at) {
    if (reused_family) *reused_family = spent->value;
    return CodeError::reused;
  }
  auto found = codes_.take(key);
  if (!found) return CodeError::unknown;
  // The code is marked spent before the expiry check, so an expired code fails as expired once and
  // as reused on later attempts.
  redeemed_.insert(key, found->value.family_id, now + kRedeemedMemory, now);
  if (now >= found->expires_at) return CodeError::expired;
  return std::move(found->value);
}

}  // namespace nimbrel::service::idp
