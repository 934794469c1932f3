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
  // The provider session (one browser's sign-ins) the family was started in; empty for families
  // from before sessions were recorded. Signing out of that browser revokes them all.
  std::string session_hash;
};

// What the provider session cookie's value is stored as: the cookie is a credential (it can
// end sessions), so like refresh tokens it is kept only as a hash.
std::string provider_session_hash(std::string_view cookie_value);

enum class RefreshError { unknown, expired, reused, revoked };

// Rotating refresh tokens. Only a SHA-256 of each token is stored. Every refresh spends the token
// and issues a successor in the same family; presenting a spent token again revokes the whole
// family (it was copied), so both the thief and the owner must sign in again.
//
// A spent or revoked token is kept until its own expiry, so a copy presented later is still
// recognised as reuse; after that it is deleted with the expired ones.
class RefreshTokenStore {
 public:
  RefreshTokenStore(Database& db, const Clock& clock, std::chrono::seconds ttl);

  std::string issue(const RefreshGrant& grant);
  // On success the token is spent; issue() the successor with the returned grant.
  std::variant<RefreshGrant, RefreshError> spend(std::string_view token);
  void revoke_family(std::string_view family_id);
  // The family of a token of this client; unknown tokens and other clients' are ignored.
  void revoke_token_family(std::string_view token, std::string_view client_id);
  // Sign-out of a browser: every family started in that provider session.
  void revoke_session(std::string_view session_hash);
  // Account deletion: every family of the subject.
  void revoke_subject(std::string_view sub);
  // Whether any family was started in this provider session (so its cookie may be reused).
  bool knows_session(std::string_view session_hash);
  // Deletes tokens past their expiry, spent and revoked ones included. Cheap (by index); issue()
  // calls it at most once a minute.
  void purge_expired();

 private:
  Database& db_;
  const Clock& clock_;
  std::chrono::seconds ttl_;
  TimePoint last_purge_{};
};

}  // namespace nimbrel::service::idp
