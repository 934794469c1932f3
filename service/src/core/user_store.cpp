/*
 * Stores the service's user accounts in the "users" table and turns rows into UserRecord values.
 * The constructor runs the table's migration. Every lookup selects the shared kColumns list and
 * converts the row with read_user, which reads columns by position, so the two must stay in step.
 * upsert refreshes the row found by the identity provider's subject, or falls through to create,
 * which picks a free handle from the e-mail and reads the new row back. set_deleted stamps or
 * clears deleted_at and never removes a row.
 */
#include "core/user_store.h"

#include <cctype>

#include "core/ids.h"

namespace nimbrel::service {

namespace {

constexpr std::string_view kColumns =
    "id, sub, email, name, picture, handle, handle_changed_at, location_str, created_at, "
    "deleted_at";

// Column indexes follow the order of kColumns exactly; adding or moving a column means changing
// both. updated_at is written by the store but never read back into a record.
UserRecord read_user(const Statement& q) {
  UserRecord u;
  u.id = q.column_text(0);
  u.sub = q.column_text(1);
  u.email = q.column_text(2);
  u.name = q.column_text(3);
  u.picture = q.column_text(4);
  u.handle = q.column_text(5);
  u.handle_changed_at = q.column_optional_text(6);
  u.location_str = q.column_optional_text(7);
  u.created_at = q.column_text(8);
  u.deleted_at = q.column_optional_text(9);
  return u;
}

}  // namespace

// The cast to unsigned char keeps bytes above 127, negative as plain char, from reaching
// std::tolower, where a negative argument is undefined behaviour.
std::string lowercase(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

json::object UserRecord::to_json(const Settings& settings) const {
  json::object o;
  o["id"] = id;
  o["name"] = name;
  o["email"] = email;
  o["picture"] = settings.absolute_url(picture);
  o["handle"] = handle;
  // A missing optional becomes an explicit JSON null, so the key is always present on the wire.
  o["handle_changed_at"] = handle_changed_at ? json::value(*handle_changed_at) : json::value();
  o["location_str"] = location_str ? json::value(*location_str) : json::value();
  o["created_at"] = created_at;
  o["is_deleted"] = deleted();
  return o;
}

UserStore::UserStore(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  // The NOCASE index on email matches the case-insensitive comparison in find_by_email. The UNIQUE
  // constraints on sub and handle mean the lookups by sub and id return at most one row.
  migrate(db_, "users",
          {
              "CREATE TABLE users ("
              " id TEXT PRIMARY KEY,"
              " sub TEXT NOT NULL UNIQUE,"
              " email TEXT NOT NULL,"
              " name TEXT NOT NULL,"
              " picture TEXT NOT NULL DEFAULT '',"
              " handle TEXT NOT NULL UNIQUE,"
              " handle_changed_at TEXT,"
              " location_str TEXT,"
              " created_at TEXT NOT NULL,"
              " updated_at TEXT NOT NULL,"
              " deleted_at TEXT)",
              "CREATE INDEX users_email ON users(email COLLATE NOCASE)",
          });
}

std::optional<UserRecord> UserStore::find_by_sub(std::string_view sub) {
  Statement q(db_, "SELECT " + std::string(kColumns) + " FROM users WHERE sub = ?");
  q.bind(1, sub);
  if (!q.step()) return std::nullopt;
  return read_user(q);
}

std::optional<UserRecord> UserStore::find_by_id(std::string_view id) {
  Statement q(db_, "SELECT " + std::string(kColumns) + " FROM users WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return read_user(q);
}

std::optional<UserRecord> UserStore::find_by_email(std::string_view email) {
  // E-mail is not unique, so several rows can match regardless of case; the oldest account by
  // created_at wins.
  Statement q(db_, "SELECT " + std::string(kColumns) +
                       " FROM users WHERE email = ? COLLATE NOCASE ORDER BY created_at LIMIT 1");
  q.bind(1, email);
  if (!q.step()) return std::nullopt;
  return read_user(q);
}

std::string UserStore::unique_handle(std::string_view email) {
  std::string base;
  for (char c : email.substr(0, email.find('@'))) {
    auto uc = static_cast<unsigned char>(c);
    if (std::isalnum(uc) || c == '_' || c == '.' || c == '-')
      base.push_back(static_cast<char>(std::tolower(uc)));
  }
  if (base.empty()) base = "user";
  if (base.size() > 56) base.resize(56);
  // Suffixes start at 2: n=0 tries "john.doex", n=1 "john.doex2", n=2 "john.doex3", and so on
  // until no row holds the candidate.
  for (int n = 0;; ++n) {
    std::string candidate = n == 0 ? base : base + std::to_string(n + 1);
    Statement q(db_, "SELECT 1 FROM users WHERE handle = ?");
    q.bind(1, candidate);
    if (!q.step()) return candidate;
  }
}

UserRecord UserStore::create(std::string_view sub, std::string_view email, std::string_view name,
                             std::string_view picture) {
  std::string now = iso8601(clock_.now());
  std::string id = new_uuid();
  Statement ins(db_,
                "INSERT INTO users(id, sub, email, name, picture, handle, created_at, updated_at)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  // An empty name falls back to the e-mail. created_at and updated_at get the same timestamp, and
  // handle_changed_at, location_str and deleted_at stay NULL.
  ins.bind_all(id, sub, email, name.empty() ? email : name, picture, unique_handle(email), now, now)
      .run();
  // Reads the row back so the returned record holds exactly what was stored, including column
  // defaults.
  return *find_by_id(id);
}

UserRecord UserStore::upsert(const Principal& p) {
  if (auto existing = find_by_sub(p.sub)) {
    // The e-mail is always overwritten, but name and picture change only when the token's value is
    // non-empty. Each is bound twice because the CASE uses it in both the test and the result.
    // deleted_at is untouched, so a deleted user stays deleted.
    Statement up(
        db_,
        "UPDATE users SET email = ?, name = CASE WHEN ? = '' THEN name ELSE ? END,"
        " picture = CASE WHEN ? = '' THEN picture ELSE ? END, updated_at = ? WHERE id = ?");
    up.bind_all(p.email, p.name, p.name, p.picture, p.picture, iso8601(clock_.now()), existing->id)
        .run();
    return *find_by_id(existing->id);
  }
  return create(p.sub, p.email, p.name, p.picture);
}

// Deleting an already deleted user moves deleted_at to the current time; restoring binds NULL.
void UserStore::set_deleted(std::string_view id, bool deleted) {
  Statement up(db_, "UPDATE users SET deleted_at = ?, updated_at = ? WHERE id = ?");
  std::string now = iso8601(clock_.now());
  if (deleted) {
    up.bind(1, now);
  } else {
    up.bind_null(1);
  }
  up.bind(2, now).bind(3, id).run();
}

}  // namespace nimbrel::service
