#include "modules/idp/refresh_tokens.h"

#include <openssl/evp.h>

#include "auth/base64url.h"
#include "core/ids.h"

namespace nimbrel::service::idp {

namespace {
std::string token_hash(std::string_view token) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(token.data(), token.size(), md, &len, EVP_sha256(), nullptr);
  return base64url_encode(std::string_view(reinterpret_cast<char*>(md), len));
}
}  // namespace

RefreshTokenStore::RefreshTokenStore(Database& db, const Clock& clock, std::chrono::seconds ttl)
    : db_(db), clock_(clock), ttl_(ttl) {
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
          });
}

std::string RefreshTokenStore::issue(const RefreshGrant& g) {
  std::string token = random_token(32);
  Statement ins(db_,
                "INSERT INTO idp_refresh_tokens(token_hash, family_id, client_id, scope, audience,"
                " sub, email, name, picture, expires_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  ins.bind_all(token_hash(token), g.family_id, g.client_id, g.scope, g.audience, g.identity.sub,
               g.identity.email, g.identity.name, g.identity.picture,
               static_cast<int64_t>(unix_seconds(clock_.now() + ttl_)))
      .run();
  return token;
}

std::variant<RefreshGrant, RefreshError> RefreshTokenStore::spend(std::string_view token) {
  Statement q(db_,
              "SELECT family_id, client_id, scope, audience, sub, email, name, picture, expires_at,"
              " spent_at, revoked FROM idp_refresh_tokens WHERE token_hash = ?");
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
  if (revoked) return RefreshError::revoked;
  if (spent) {
    revoke_family(g.family_id);
    return RefreshError::reused;
  }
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

}  // namespace nimbrel::service::idp
