#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/clock.h"
#include "core/database.h"
#include "modules/idp/identity.h"

namespace nimbrel::service::idp {

struct RefreshGrant {
  std::string family_id;
  std::string client_id;
  std::string scope;
  std::string audience;
  Identity identity;
};

enum class RefreshError { unknown, expired, reused, revoked };

// Rotating refresh tokens. Only a SHA-256 of each token is stored. Every refresh spends the token
// and issues a successor in the same family; presenting a spent token again revokes the whole
// family (it was copied), so both the thief and the owner must sign in again.
class RefreshTokenStore {
 public:
  RefreshTokenStore(Database& db, const Clock& clock, std::chrono::seconds ttl);

  std::string issue(const RefreshGrant& grant);
  // On success the token is spent; issue() the successor with the returned grant.
  std::variant<RefreshGrant, RefreshError> spend(std::string_view token);
  void revoke_family(std::string_view family_id);

 private:
  Database& db_;
  const Clock& clock_;
  std::chrono::seconds ttl_;
};

}  // namespace nimbrel::service::idp
