/*
 * Persists workspaces, memberships, invitations and each user's active workspace in SQL tables
 * created on construction, and maps rows to the Workspace, Membership, UserRecord and Invitation
 * structs. Reads select fixed column lists and decode them by position, so the column constants
 * and the read_* helpers must change together. Writes take their times from the injected Clock. No
 * method opens a transaction itself: callers that combine several calls wrap them. Invitation
 * tokens are stored only as SHA-256 hex digests, and lookups hash the presented token the same
 * way.
 */
#include "modules/workspaces/workspace_store.h"

#include <openssl/evp.h>

#include <cctype>

#include "core/ids.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::workspaces {

namespace {

// Tokens are bearer secrets: only their digest is stored, so a copy of the database cannot be
// used to join workspaces.
std::string token_digest(std::string_view token) {
  // EVP_MAX_MD_SIZE bounds any digest. For SHA-256, len comes back as 32, giving 64 hex
  // characters.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(token.data(), token.size(), md, &len, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 15]);
  }
  return out;
}

// This order fixes the offsets read_workspace uses. There are seven workspace columns, so member
// columns start at index 7 when both lists are selected together.
constexpr std::string_view kWorkspaceColumns =
    "w.id, w.name, w.type, w.subdomain, w.auto_admission_enabled, w.auto_admission_domain, "
    "w.created_at";
constexpr std::string_view kMemberColumns =
    "m.workspace_id, m.user_id, m.role, m.visibility, m.status, m.is_blocked";
// There are ten user columns, so in search_members the member columns start at index 10.
constexpr std::string_view kUserColumns =
    "u.id, u.sub, u.email, u.name, u.picture, u.handle, u.handle_changed_at, u.location_str, "
    "u.created_at, u.deleted_at";
// These columns are unprefixed and read from index 0, so they only suit queries on
// workspace_invitations alone.
constexpr std::string_view kInvitationColumns =
    "id, workspace_id, email, role, created_at, expires_ms, accepted_at, accepted_by";

// c is the index of the first workspace column in the row, which lets joined queries reuse the
// same reader.
Workspace read_workspace(const Statement& q, int c) {
  Workspace w;
  w.id = q.column_text(c);
  w.name = q.column_text(c + 1);
  w.type = q.column_text(c + 2);
  w.subdomain = q.column_optional_text(c + 3);
  w.auto_admission_enabled = q.column_int(c + 4) != 0;
  w.auto_admission_domain = q.column_optional_text(c + 5);
  w.created_at = q.column_text(c + 6);
  return w;
}

Membership read_membership(const Statement& q, int c) {
  Membership m;
  m.workspace_id = q.column_text(c);
  m.user_id = q.column_text(c + 1);
  m.role = q.column_text(c + 2);
  m.visibility = q.column_text(c + 3);
  m.status = q.column_text(c + 4);
  m.is_blocked = q.column_int(c + 5) != 0;
  return m;
}

UserRecord read_user(const Statement& q, int c) {
  UserRecord u;
  u.id = q.column_text(c);
  u.sub = q.column_text(c + 1);
  u.email = q.column_text(c + 2);
  u.name = q.column_text(c + 3);
  u.picture = q.column_text(c + 4);
  u.handle = q.column_text(c + 5);
  u.handle_changed_at = q.column_optional_text(c + 6);
  u.location_str = q.column_optional_text(c + 7);
  u.created_at = q.column_text(c + 8);
  u.deleted_at = q.column_optional_text(c + 9);
  return u;
}

Invitation read_invitation(const Statement& q) {
  Invitation i;
  i.id = q.column_text(0);
  i.workspace_id = q.column_text(1);
  i.email = q.column_text(2);
  i.role = q.column_text(3);
  i.created_at = q.column_text(4);
  // expires_ms holds Unix milliseconds and is turned back into a TimePoint here. The pending and
  // revoke queries compare against the stored integer.
  i.expires_at = TimePoint(std::chrono::milliseconds(q.column_int(5)));
  i.accepted_at = q.column_optional_text(6);
  i.accepted_by = q.column_optional_text(7);
  return i;
}

// Concatenates up to five pieces so queries can be built from the shared column lists. Unused
// parts default to empty.
std::string sql(std::string_view a, std::string_view b = {}, std::string_view c = {},
                std::string_view d = {}, std::string_view e = {}) {
  std::string out;
  for (auto part : {a, b, c, d, e}) out += part;
  return out;
}

}  // namespace

bool Membership::active() const { return status == kActive; }

// settings.absolute_url turns the stored picture into the URL sent to clients. A missing location
// becomes JSON null rather than an empty string.
json::object MemberView::to_json(const Settings& settings) const {
  json::object o;
  o["id"] = user.id;
  o["name"] = user.name;
  o["email"] = user.email;
  o["handle"] = user.handle;
  o["picture"] = settings.absolute_url(user.picture);
  o["location_str"] = user.location_str ? json::value(*user.location_str) : json::value();
  o["role"] = membership.role;
  o["status"] = membership.status;
  o["visibility"] = membership.visibility;
  o["is_blocked"] = membership.is_blocked;
  return o;
}

// The token is not part of Invitation. created_at and the acceptance fields are not sent.
json::object Invitation::to_json() const {
  json::object o;
  o["id"] = id;
  o["workspace_id"] = workspace_id;
  o["email"] = email;
  o["role"] = role;
  o["expires_at"] = iso8601(expires_at);
  return o;
}

std::string email_domain(std::string_view email) {
  auto at = email.rfind('@');
  if (at == std::string_view::npos) return {};
  return lowercase(email.substr(at + 1));
}

// Accepts hostnames of 1 to 253 bytes with at least one dot. Each label is 1 to 63 letters, digits
// or hyphens and neither starts nor ends with a hyphen. prev starts as '.', so a leading dot is
// caught as an empty label. For example, "a..b" fails at the second dot, "-a.com" at the hyphen,
// and "a.com." at the final check because its last label is empty.
bool is_valid_domain(std::string_view domain) {
  if (domain.empty() || domain.size() > 253 || domain.find('.') == std::string_view::npos) {
    return false;
  }
  std::size_t label = 0;
  char prev = '.';
  for (char c : domain) {
    auto uc = static_cast<unsigned char>(c);
    if (c == '.') {
      if (label == 0 || prev == '-') return false;
      label = 0;
    } else if (std::isalnum(uc) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    prev = c;
  }
  return label > 0 && prev != '-';
}

// The partial index covers only rows with auto-admission on, matching admit_by_domain's lookup.
// The NOCASE index on invitation email matches the case-insensitive email queries below.
WorkspaceStore::WorkspaceStore(Database& db, Clock& clock) : db_(db), clock_(clock) {
  migrate(db_, "workspaces",
          {
              "CREATE TABLE workspaces ("
              " id TEXT PRIMARY KEY,"
              " name TEXT NOT NULL,"
              " type TEXT NOT NULL CHECK (type IN ('TEAM', 'PERSONAL')),"
              " subdomain TEXT,"
              " auto_admission_enabled INTEGER NOT NULL DEFAULT 0,"
              " auto_admission_domain TEXT,"
              " created_by TEXT REFERENCES users(id),"
              " created_at TEXT NOT NULL,"
              " updated_at TEXT NOT NULL)",
              "CREATE INDEX workspaces_auto_admission ON workspaces(auto_admission_domain)"
              " WHERE auto_admission_enabled = 1",
              "CREATE TABLE workspace_members ("
              " workspace_id TEXT NOT NULL REFERENCES workspaces(id),"
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " role TEXT NOT NULL,"
              " visibility TEXT NOT NULL DEFAULT 'public',"
              " status TEXT NOT NULL,"
              " is_blocked INTEGER NOT NULL DEFAULT 0,"
              " seq INTEGER NOT NULL,"
              " created_at TEXT NOT NULL,"
              " updated_at TEXT NOT NULL,"
              " PRIMARY KEY (workspace_id, user_id))",
              "CREATE INDEX workspace_members_user ON workspace_members(user_id, status)",
              "CREATE TABLE workspace_invitations ("
              " id TEXT PRIMARY KEY,"
              " token_hash TEXT NOT NULL UNIQUE,"
              " workspace_id TEXT NOT NULL REFERENCES workspaces(id),"
              " email TEXT NOT NULL,"
              " role TEXT NOT NULL,"
              " invited_by TEXT REFERENCES users(id),"
              " created_at TEXT NOT NULL,"
              " expires_ms INTEGER NOT NULL,"
              " accepted_at TEXT,"
              " accepted_by TEXT REFERENCES users(id))",
              "CREATE INDEX workspace_invitations_email ON workspace_invitations(email COLLATE "
              "NOCASE)",
              "CREATE TABLE active_workspaces ("
              " user_id TEXT PRIMARY KEY REFERENCES users(id),"
              " workspace_id TEXT NOT NULL REFERENCES workspaces(id),"
              " updated_at TEXT NOT NULL)",
          });
}

// Inserts the workspace and makes owner_id its ACTIVE, public OWNER. The row is read back so
// defaults such as auto_admission_enabled = 0 come from the table. id lets a caller fix the
// identifier; otherwise a fresh UUID is used.
Workspace WorkspaceStore::create_workspace(std::string_view name, std::string_view type,
                                           std::string_view owner_id,
                                           std::optional<std::string> id) {
  std::string ws_id = id ? *id : new_uuid();
  std::string now = iso8601(clock_.now());
  Statement(db_,
            "INSERT INTO workspaces(id, name, type, created_by, created_at, updated_at)"
            " VALUES(?, ?, ?, ?, ?, ?)")
      .bind_all(ws_id, name, type, owner_id, now, now)
      .run();
  put_member(ws_id, owner_id, kOwner, kPublic, kActive);
  return *find_workspace(ws_id);
}

std::optional<Workspace> WorkspaceStore::find_workspace(std::string_view id) {
  Statement q(db_, sql("SELECT ", kWorkspaceColumns, " FROM workspaces w WHERE w.id = ?"));
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return read_workspace(q, 0);
}

void WorkspaceStore::rename(std::string_view workspace_id, std::string_view name) {
  Statement(db_, "UPDATE workspaces SET name = ?, updated_at = ? WHERE id = ?")
      .bind_all(name, iso8601(clock_.now()), workspace_id)
      .run();
}

void WorkspaceStore::set_domain_settings(std::string_view workspace_id,
                                         const std::optional<std::string>& subdomain,
                                         bool auto_admission,
                                         const std::optional<std::string>& domain) {
  Statement(db_,
            "UPDATE workspaces SET subdomain = ?, auto_admission_enabled = ?,"
            " auto_admission_domain = ?, updated_at = ? WHERE id = ?")
      .bind_all(subdomain, auto_admission, domain, iso8601(clock_.now()), workspace_id)
      .run();
}

std::optional<Membership> WorkspaceStore::membership(std::string_view workspace_id,
                                                     std::string_view user_id) {
  Statement q(db_, sql("SELECT ", kMemberColumns,
                       " FROM workspace_members m WHERE m.workspace_id = ? AND m.user_id = ?"));
  q.bind_all(workspace_id, user_id);
  if (!q.step()) return std::nullopt;
  return read_membership(q, 0);
}

// Upserts a membership. A new row gets the next seq across the whole table. An existing row keeps
// its seq, created_at and is_blocked and only takes the new role, visibility and status. So
// re-activating a member keeps their original join position and any block.
void WorkspaceStore::put_member(std::string_view workspace_id, std::string_view user_id,
                                std::string_view role, std::string_view visibility,
                                std::string_view status) {
  std::string now = iso8601(clock_.now());
  // seq orders a user's workspaces by when they joined, even within one millisecond.
  Statement(db_,
            "INSERT INTO workspace_members(workspace_id, user_id, role, visibility, status, seq,"
            " created_at, updated_at)"
            " VALUES(?, ?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM workspace_members),"
            " ?, ?)"
            " ON CONFLICT(workspace_id, user_id) DO UPDATE SET role = excluded.role,"
            " visibility = excluded.visibility, status = excluded.status,"
            " updated_at = excluded.updated_at")
      .bind_all(workspace_id, user_id, role, visibility, status, now, now)
      .run();
}

void WorkspaceStore::set_role_and_visibility(std::string_view workspace_id,
                                             std::string_view user_id, std::string_view role,
                                             std::string_view visibility) {
  Statement(db_,
            "UPDATE workspace_members SET role = ?, visibility = ?, updated_at = ?"
            " WHERE workspace_id = ? AND user_id = ?")
      .bind_all(role, visibility, iso8601(clock_.now()), workspace_id, user_id)
      .run();
}

void WorkspaceStore::set_status(std::string_view workspace_id, std::string_view user_id,
                                std::string_view status) {
  Statement(db_,
            "UPDATE workspace_members SET status = ?, updated_at = ?"
            " WHERE workspace_id = ? AND user_id = ?")
      .bind_all(status, iso8601(clock_.now()), workspace_id, user_id)
      .run();
}

void WorkspaceStore::set_blocked(std::string_view workspace_id, std::string_view user_id,
                                 bool blocked) {
  Statement(db_,
            "UPDATE workspace_members SET is_blocked = ?, updated_at = ?"
            " WHERE workspace_id = ? AND user_id = ?")
      .bind_all(blocked, iso8601(clock_.now()), workspace_id, user_id)
      .run();
}

// Counts only ACTIVE owners, so invited or deactivated owners do not count toward keeping a
// workspace owned.
int64_t WorkspaceStore::count_active_owners(std::string_view workspace_id) {
  Statement q(db_,
              "SELECT COUNT(*) FROM workspace_members WHERE workspace_id = ? AND role = 'OWNER'"
              " AND status = 'ACTIVE'");
  q.bind(1, workspace_id);
  q.step();
  return q.column_int(0);
}

// Unlike count_active_owners, this also excludes users whose account has deleted_at set, through
// the join to users.
int64_t WorkspaceStore::count_active_members(std::string_view workspace_id) {
  Statement q(db_,
              "SELECT COUNT(*) FROM workspace_members m JOIN users u ON u.id = m.user_id"
              " WHERE m.workspace_id = ? AND m.status = 'ACTIVE' AND u.deleted_at IS NULL");
  q.bind(1, workspace_id);
  q.step();
  return q.column_int(0);
}

// Returns only ACTIVE memberships, ordered by seq so the list follows join order. The membership
// is read from column 7, after the seven workspace columns.
std::vector<std::pair<Workspace, Membership>> WorkspaceStore::workspaces_of(
    std::string_view user_id) {
  Statement q(db_, sql("SELECT ", kWorkspaceColumns, ", ", kMemberColumns,
                       " FROM workspace_members m JOIN workspaces w ON w.id = m.workspace_id"
                       " WHERE m.user_id = ? AND m.status = 'ACTIVE' ORDER BY m.seq"));
  q.bind(1, user_id);
  std::vector<std::pair<Workspace, Membership>> out;
  while (q.step()) out.emplace_back(read_workspace(q, 0), read_membership(q, 7));
  return out;
}

// True as soon as one ACTIVE row exists. Invited or deactivated rows do not count, so provision
// still creates a personal workspace for someone who has only those.
bool WorkspaceStore::has_any_membership(std::string_view user_id) {
  Statement q(db_, "SELECT 1 FROM workspace_members WHERE user_id = ? AND status = 'ACTIVE'");
  q.bind(1, user_id);
  return q.step();
}

// Requires the creator to still be an ACTIVE member of their personal workspace. With several, the
// oldest by created_at wins.
std::optional<std::string> WorkspaceStore::personal_workspace_of(std::string_view user_id) {
  Statement q(db_,
              "SELECT w.id FROM workspaces w JOIN workspace_members m ON m.workspace_id = w.id"
              " WHERE w.type = 'PERSONAL' AND w.created_by = ? AND m.user_id = w.created_by"
              " AND m.status = 'ACTIVE' ORDER BY w.created_at LIMIT 1");
  q.bind(1, user_id);
  if (!q.step()) return std::nullopt;
  return q.column_text(0);
}

// Returns one page of members visible to viewer_id: ACTIVE and INVITED rows of users not deleted.
// Scoped members appear only when include_scoped is set or the row is the viewer's own. An empty q
// matches everyone. Otherwise q matches an exact user id or a case-insensitive substring of name,
// email or handle.
MemberPage WorkspaceStore::search_members(std::string_view workspace_id, std::string_view viewer_id,
                                          std::string_view q, int64_t limit, int64_t offset,
                                          bool include_scoped) {
  // instr() rather than LIKE: the search text is matched literally, '%' and '_' included.
  Statement s(db_, sql("SELECT ", kUserColumns, ", ", kMemberColumns,
                       " FROM workspace_members m JOIN users u ON u.id = m.user_id"
                       " WHERE m.workspace_id = ? AND m.status IN ('ACTIVE', 'INVITED')"
                       " AND u.deleted_at IS NULL"
                       " AND (? OR m.visibility = 'public' OR m.user_id = ?)"
                       " AND (? = '' OR u.id = ? OR instr(lower(u.name), lower(?)) > 0"
                       " OR instr(lower(u.email), lower(?)) > 0"
                       " OR instr(lower(u.handle), lower(?)) > 0)"
                       " ORDER BY u.name COLLATE NOCASE, u.id LIMIT ? OFFSET ?"));
  // q is bound five times, once per placeholder, and limit + 1 rows are requested so the extra row
  // signals another page. For example, with limit 20 and offset 40, 21 rows come back: the 21st is
  // dropped and next_offset becomes 60. With 20 or fewer rows, next_offset is left untouched.
  s.bind_all(workspace_id, include_scoped, viewer_id, q, q, q, q, q, limit + 1, offset);
  MemberPage page;
  while (s.step()) page.members.push_back({read_user(s, 0), read_membership(s, 10)});
  if (static_cast<int64_t>(page.members.size()) > limit) {
    page.members.pop_back();
    page.next_offset = offset + limit;
  }
  return page;
}

// Returns the stored choice only while the user is still an ACTIVE member of it. Otherwise it
// picks the first team workspace in join order, or failing that the first workspace, and stores
// that choice. So this read can write, and it returns nullopt only when the user has no active
// membership.
std::optional<std::string> WorkspaceStore::active_workspace(std::string_view user_id) {
  Statement q(db_,
              "SELECT a.workspace_id FROM active_workspaces a JOIN workspace_members m"
              " ON m.workspace_id = a.workspace_id AND m.user_id = a.user_id"
              " WHERE a.user_id = ? AND m.status = 'ACTIVE'");
  q.bind(1, user_id);
  if (q.step()) return q.column_text(0);
  // Prefer a team workspace: that is where the people and rooms are.
  auto all = workspaces_of(user_id);
  if (all.empty()) return std::nullopt;
  const Workspace* pick = &all.front().first;
  for (const auto& [w, m] : all) {
    if (w.type == kTeam) {
      pick = &w;
      break;
    }
  }
  std::string id = pick->id;
  set_active_workspace(user_id, id);
  return id;
}

void WorkspaceStore::set_active_workspace(std::string_view user_id, std::string_view workspace_id) {
  Statement(db_,
            "INSERT INTO active_workspaces(user_id, workspace_id, updated_at) VALUES(?, ?, ?)"
            " ON CONFLICT(user_id) DO UPDATE SET workspace_id = excluded.workspace_id,"
            " updated_at = excluded.updated_at")
      .bind_all(user_id, workspace_id, iso8601(clock_.now()))
      .run();
}

// Only the digest of the random token is stored. The plain token exists only in the returned
// NewInvitation, so it must be handed to the invitee from there. The email is lower-cased, and
// expiry is stored as Unix milliseconds.
NewInvitation WorkspaceStore::create_invitation(std::string_view workspace_id,
                                                std::string_view email, std::string_view role,
                                                std::string_view invited_by,
                                                std::chrono::seconds ttl) {
  NewInvitation out;
  out.token = random_token(32);
  Invitation& inv = out.invitation;
  inv.id = new_uuid();
  inv.workspace_id = workspace_id;
  inv.email = lowercase(email);
  inv.role = role;
  TimePoint now = clock_.now();
  inv.created_at = iso8601(now);
  inv.expires_at = now + ttl;
  Statement(db_,
            "INSERT INTO workspace_invitations(id, token_hash, workspace_id, email, role,"
            " invited_by, created_at, expires_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
      .bind_all(inv.id, token_digest(out.token), inv.workspace_id, inv.email, inv.role, invited_by,
                inv.created_at, static_cast<int64_t>(unix_millis(inv.expires_at)))
      .run();
  return out;
}

std::optional<Invitation> WorkspaceStore::find_invitation_by_token(std::string_view token) {
  Statement q(
      db_, sql("SELECT ", kInvitationColumns, " FROM workspace_invitations WHERE token_hash = ?"));
  // The presented token is hashed as at creation, so only the exact token finds its row. Expiry
  // and acceptance are not checked here.
  q.bind(1, token_digest(token));
  if (!q.step()) return std::nullopt;
  return read_invitation(q);
}

// The accepted_at IS NULL guard makes the first acceptance stick: a second call changes nothing
// and raises no error.
void WorkspaceStore::mark_invitation_accepted(std::string_view invitation_id,
                                              std::string_view user_id) {
  Statement(db_,
            "UPDATE workspace_invitations SET accepted_at = ?, accepted_by = ?"
            " WHERE id = ? AND accepted_at IS NULL")
      .bind_all(iso8601(clock_.now()), user_id, invitation_id)
      .run();
}

// Lists unaccepted invitations whose expiry is later than the clock's current millisecond, oldest
// first, matching the email case-insensitively.
std::vector<Invitation> WorkspaceStore::pending_invitations_for(std::string_view email) {
  Statement q(db_, sql("SELECT ", kInvitationColumns,
                       " FROM workspace_invitations WHERE email = ? COLLATE NOCASE"
                       " AND accepted_at IS NULL AND expires_ms > ? ORDER BY created_at"));
  q.bind_all(email, static_cast<int64_t>(unix_millis(clock_.now())));
  std::vector<Invitation> out;
  while (q.step()) out.push_back(read_invitation(q));
  return out;
}

// Moves expires_ms to now, never later than it already was. Because pending_invitations_for
// requires expires_ms > now, these drop out at once. Accepted invitations are untouched.
void WorkspaceStore::revoke_pending_invitations(std::string_view workspace_id,
                                                std::string_view email) {
  Statement(
      db_,
      "UPDATE workspace_invitations SET expires_ms = MIN(expires_ms, ?) WHERE workspace_id = ?"
      " AND email = ? COLLATE NOCASE AND accepted_at IS NULL")
      .bind_all(static_cast<int64_t>(unix_millis(clock_.now())), workspace_id, email)
      .run();
}

// Updates every unaccepted invitation for that email in the workspace, expired ones included,
// since expires_ms is not checked.
void WorkspaceStore::update_pending_invitation_role(std::string_view workspace_id,
                                                    std::string_view email, std::string_view role) {
  Statement(db_,
            "UPDATE workspace_invitations SET role = ? WHERE workspace_id = ?"
            " AND email = ? COLLATE NOCASE AND accepted_at IS NULL")
      .bind_all(role, workspace_id, email)
      .run();
}

// Adds the user as an ACTIVE, public MEMBER of each team workspace whose auto-admission domain
// equals their e-mail domain. Workspaces where they already have a row of any status are skipped,
// so deactivated people are not re-added. Ids are collected before any insert, so the select is
// fully stepped through first. Returns the number added.
int WorkspaceStore::admit_by_domain(const UserRecord& user) {
  std::string domain = email_domain(user.email);
  if (domain.empty()) return 0;
  Statement q(db_,
              "SELECT w.id FROM workspaces w WHERE w.auto_admission_enabled = 1"
              " AND w.type = 'TEAM' AND w.auto_admission_domain = ?"
              " AND NOT EXISTS (SELECT 1 FROM workspace_members m"
              " WHERE m.workspace_id = w.id AND m.user_id = ?)");
  q.bind_all(domain, user.id);
  std::vector<std::string> ids;
  while (q.step()) ids.push_back(q.column_text(0));
  for (const auto& id : ids) put_member(id, user.id, kMember, kPublic, kActive);
  return static_cast<int>(ids.size());
}

// True when some workspace has viewer as ACTIVE and other with a row of any status. A user always
// shares with themselves.
bool WorkspaceStore::shares_workspace(std::string_view viewer, std::string_view other) {
  if (viewer == other) return true;
  Statement q(db_,
              "SELECT 1 FROM workspace_members a JOIN workspace_members b"
              " ON b.workspace_id = a.workspace_id"
              " WHERE a.user_id = ? AND a.status = 'ACTIVE' AND b.user_id = ? LIMIT 1");
  q.bind_all(viewer, other);
  return q.step();
}

bool WorkspaceStore::is_member(std::string_view user_id, std::string_view workspace_id) {
  auto m = membership(workspace_id, user_id);
  return m && m->active();
}

// Posting also requires is_blocked to be unset. put_member does not reset the block when status
// changes.
bool WorkspaceStore::can_post(std::string_view user_id, std::string_view workspace_id) {
  auto m = membership(workspace_id, user_id);
  return m && m->active() && !m->is_blocked;
}

}  // namespace nimbrel::service::workspaces
