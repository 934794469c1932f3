/*
 * Stores rotating refresh tokens in idp_refresh_tokens, keyed by the base64url SHA-256 of each
 * token, so the raw token exists only in what issue() returns. issue() inserts one row per token
 * with its grant and an expiry of now plus the ttl. spend() reads the row back, refuses revoked,
 * reused or expired tokens and marks a good one spent. The revoke methods flag every row sharing a
 * family, session hash or subject, and purge_expired(), run from issue() at most once per
 * kPurgeInterval, deletes rows past expiry.
 */
#include "modules/idp/refresh_tokens.h"

#include <openssl/evp.h>

#include "auth/base64url.h"
#include "core/ids.h"

namespace nimbrel::service::idp {

namespace {
constexpr auto kPurgeInterval = std::chrono::minutes(1);

// SHA-256 then base64url; being deterministic, hashing a presented token again finds its row.
std::string token_hash(std::string_view token) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(token.data(), token.size(), md, &len, EVP_sha256(), nullptr);
  return base64url_encode(std::string_view(reinterpret_cast<char*>(md), len));
}
}  // namespace

std::string provider_session_hash(std::string_view cookie_value) {
  return token_hash(cookie_value);
}

RefreshTokenStore::RefreshTokenStore(Database& db, const Clock& clock, std::chrono::seconds ttl)
    : db_(db), clock_(clock), ttl_(ttl) {
  // The ALTER gives rows that existed before it an empty session_hash; revoke_session() and
  // knows_session() return early on an empty hash, so those rows never count as one shared
  // session.
  migrate(db_, "idp",
          {
              "CREATE TABLE idp_refresh_tokens ("
              " token_hash TEXT PRIMARY KEY,"
              " family_id TEXT NOT NULL,"
              " client_id TEXT NOT NULL,"
              " scope TEXT NOT NULL,"
              " audience TEXT NOT NULL,"
              " sub TEXT NOT NULL,"
              " email TEXT NOT NULL,"
              " name TEXT NOT NULL,"
              " picture TEXT NOT NULL,"
              " expires_at INTEGER NOT NULL,"
              " spent_at INTEGER,"
              " revoked INTEGER NOT NULL DEFAULT 0)",
              "CREATE INDEX idp_refresh_tokens_family ON idp_refresh_tokens(family_id)",
              "ALTER TABLE idp_refresh_tokens ADD COLUMN session_hash TEXT NOT NULL DEFAULT ''",
              "CREATE INDEX idp_refresh_tokens_session ON idp_refresh_tokens(session_hash)",
              "CREATE INDEX idp_refresh_tokens_sub ON idp_refresh_tokens(sub)",
              "CREATE INDEX idp_refresh_tokens_expiry ON idp_refresh_tokens(expires_at)",
          });
}

std::string RefreshTokenStore::issue(const RefreshGrant& g) {
  // last_purge_ starts at the clock's epoch, so the first issue() purges; afterwards a purge runs
  // only once a minute has passed since the last one.
  if (clock_.now() - last_purge_ >= kPurgeInterval) purge_expired();
  std::string token = random_token(32);
  Statement ins(db_,
                "INSERT INTO idp_refresh_tokens(token_hash, family_id, client_id, scope, audience,"
                " sub, email, name, picture, expires_at, session_hash)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The expiry is stored as whole Unix seconds: with a 24 hour ttl, a token issued at 1000 stores
  // 87400.
  ins.bind_all(token_hash(token), g.family_id, g.client_id, g.scope, g.audience, g.identity.sub,
               g.identity.email, g.identity.name, g.identity.picture,
               static_cast<int64_t>(unix_seconds(clock_.now() + ttl_)), g.session_hash)
      .run();
  return token;
}

std::variant<RefreshGrant, RefreshError> RefreshTokenStore::spend(std::string_view token) {
  Statement q(db_,
              "SELECT family_id, client_id, scope, audience, sub, email, name, picture, expires_at,"
              " spent_at, revoked, session_hash FROM idp_refresh_tokens WHERE token_hash = ?");
  std::string hash = token_hash(token);
  q.bind(1, hash);
  if (!q.step()) return RefreshError::unknown;
  RefreshGrant g;
  g.family_id = q.column_text(0);
  g.client_id = q.column_text(1);
  g.scope = q.column_text(2);
  g.audience = q.column_text(3);
  g.identity = Identity{q.column_text(4), q.column_text(5), q.column_text(6), q.column_text(7)};
  int64_t expires_at = q.column_int(8);
  bool spent = !q.column_is_null(9);
  bool revoked = q.column_int(10) != 0;
  g.session_hash = q.column_text(11);
  // Revocation is checked before reuse, so a spent token of an already revoked family reports
  // revoked and revokes nothing again.
  if (revoked) return RefreshError::revoked;
  if (spent) {
    // Reuse is checked before expiry, so a spent copy is still reported as reused after its
    // expiry, until purge_expired() deletes the row.
    revoke_family(g.family_id);
    return RefreshError::reused;
  }
  // Expired once now reaches expires_at: in the example above, at 87400 the token is refused.
  if (unix_seconds(clock_.now()) >= expires_at) return RefreshError::expired;
  Statement up(db_, "UPDATE idp_refresh_tokens SET spent_at = ? WHERE token_hash = ?");
  up.bind_all(static_cast<int64_t>(unix_seconds(clock_.now())), hash).run();
  return g;
}

void RefreshTokenStore::revoke_family(std::string_view family_id) {
  Statement(db_, "UPDATE idp_refresh_tokens SET revoked = 1 WHERE family_id = ?")
      .bind(1, family_id)
      .run();
}

void RefreshTokenStore::revoke_token_family(std::string_view token, std::string_view client_id) {
  std::string family;
  {
    // The block ends the select statement before revoke_family() runs its update; no row for this
    // hash and client leaves everything unchanged.
    Statement q(db_,
                "SELECT family_id FROM idp_refresh_tokens WHERE token_hash = ? AND client_id = ?");
    q.bind_all(token_hash(token), client_id);
    if (!q.step()) return;
    family = q.column_text(0);
  }
  revoke_family(family);
}

void RefreshTokenStore::revoke_session(std::string_view session_hash) {
  if (session_hash.empty()) return;
  Statement(db_, "UPDATE idp_refresh_tokens SET revoked = 1 WHERE session_hash = ?")
      .bind(1, session_hash)
      .run();
}

void RefreshTokenStore::revoke_subject(std::string_view sub) {
  Statement(db_, "UPDATE idp_refresh_tokens SET revoked = 1 WHERE sub = ?").bind(1, sub).run();
}

bool RefreshTokenStore::knows_session(std::string_view session_hash) {
  if (session_hash.empty()) return false;
  // revoked = 0 means that after revoke_session() this reports false, even though the rows remain
  // until they expire.
  Statement q(db_,
              "SELECT 1 FROM idp_refresh_tokens WHERE session_hash = ? AND revoked = 0 LIMIT 1");
  q.bind(1, session_hash);
  return q.step();
}

void RefreshTokenStore::purge_expired() {
  last_purge_ = clock_.now();
  // Uses <= so it deletes exactly the rows spend() already refuses as expired (now >= expires_at).
  Statement(db_, "DELETE FROM idp_refresh_tokens WHERE expires_at <= ?")
      .bind(1, static_cast<int64_t>(unix_seconds(last_purge_)))
      .run();
}

}  // namespace nimbrel::service::idp
