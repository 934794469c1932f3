#include "modules/idp/authorization_store.h"

#include "core/ids.h"

namespace nimbrel::service::idp {

namespace {
constexpr auto kRequestLifetime = std::chrono::minutes(30);

template <typename Map, typename Expiry>
void erase_expired(Map& map, TimePoint now, Expiry expiry) {
  for (auto it = map.begin(); it != map.end();) {
    it = now >= expiry(it->second) ? map.erase(it) : std::next(it);
  }
}
}  // namespace

void AuthorizationStore::purge() {
  auto now = clock_.now();
  erase_expired(requests_, now, [](const AuthorizationRequest& r) { return r.expires_at; });
  erase_expired(codes_, now, [](const AuthorizationCode& c) { return c.expires_at; });
  erase_expired(redeemed_, now, [](const auto& r) { return r.first; });
}

std::string AuthorizationStore::save_request(AuthorizationRequest request) {
  purge();
  request.expires_at = clock_.now() + kRequestLifetime;
  std::string id = random_token(24);
  requests_[id] = std::move(request);
  return id;
}

std::optional<AuthorizationRequest> AuthorizationStore::find_request(std::string_view id) {
  auto it = requests_.find(std::string(id));
  if (it == requests_.end() || clock_.now() >= it->second.expires_at) return std::nullopt;
  return it->second;
}

void AuthorizationStore::drop_request(std::string_view id) { requests_.erase(std::string(id)); }

std::string AuthorizationStore::issue_code(AuthorizationRequest request, Identity identity) {
  purge();
  std::string code = random_token(32);
  codes_[code] = AuthorizationCode{std::move(request), std::move(identity),
                                   clock_.now() + code_ttl_, new_uuid()};
  return code;
}

std::variant<AuthorizationCode, CodeError> AuthorizationStore::redeem(std::string_view code,
                                                                      std::string* reused_family) {
  std::string key(code);
  if (auto r = redeemed_.find(key); r != redeemed_.end()) {
    if (reused_family) *reused_family = r->second.second;
    return CodeError::reused;
  }
  auto it = codes_.find(key);
  if (it == codes_.end()) return CodeError::unknown;
  AuthorizationCode found = std::move(it->second);
  codes_.erase(it);
  redeemed_[key] = {clock_.now() + std::chrono::hours(1), found.family_id};
  if (clock_.now() >= found.expires_at) return CodeError::expired;
  return found;
}

}  // namespace nimbrel::service::idp
