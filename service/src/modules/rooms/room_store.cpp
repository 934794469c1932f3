/*
 * Persists rooms, their members, invitations and reply read markers, and builds Room, RoomMember
 * and RoomInvitation values from rows. The constructor runs the "rooms" migration; each other
 * method runs a few prepared statements. The read_ helpers take a starting column, so one row can
 * carry user columns followed by member or invitation columns. Rooms are soft-deleted by setting
 * deleted_at, which most lookups filter out. Times come from the injected clock as ISO 8601 text,
 * and message ids are digit strings compared by numeric value.
 */
#include "modules/rooms/room_store.h"

#include <algorithm>

#include "core/ids.h"
#include "modules/rooms/room_roles.h"

namespace nimbrel::service::rooms {

namespace {

// The order of these columns is what read_room's offsets c through c + 14 expect, so the list and
// the reader must change together.
constexpr std::string_view kRoomColumns =
    "r.id, r.workspace_id, r.kind, r.name, r.type, r.canonical_name, r.replies_enabled,"
    " r.default_agent, r.created_by, r.created_at, r.updated_at, r.last_message_id,"
    " r.last_message_preview, r.last_message_sender_id, r.last_message_at";
// read_member_rows reads these at offset 10, after the user columns that read_user_row takes from
// offsets 0 to 9.
constexpr std::string_view kMemberColumns =
    "m.room_id, m.user_id, m.role, m.joined_at, m.invited_by, m.last_read_message_id";
constexpr std::string_view kInvitationColumns =
    "i.id, i.room_id, i.email, i.user_id, i.role, i.invited_by, i.workspace_invitation_id,"
    " i.owns_workspace_invitation, i.status, i.created_at";

// Concatenates the pieces into one SQL text, so the shared column lists can be spliced into
// queries.
std::string sql(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out += p;
  return out;
}

Room read_room(const Statement& q, int c) {
  Room r;
  r.id = q.column_text(c);
  r.workspace_id = q.column_text(c + 1);
  // A kind text that parse_room_kind does not know falls back to thread rather than failing.
  r.kind = parse_room_kind(q.column_text(c + 2)).value_or(RoomKind::thread);
  r.name = q.column_text(c + 3);
  r.type = q.column_optional_text(c + 4);
  r.canonical_name = q.column_optional_text(c + 5);
  // A NULL replies_enabled leaves the field empty, meaning no explicit choice. Any nonzero integer
  // reads as true.
  if (!q.column_is_null(c + 6)) r.replies_enabled = q.column_int(c + 6) != 0;
  r.default_agent = q.column_optional_text(c + 7);
  r.created_by = q.column_text(c + 8);
  r.created_at = q.column_text(c + 9);
  r.updated_at = q.column_text(c + 10);
  r.last_message_id = q.column_optional_text(c + 11);
  r.last_message_preview = q.column_optional_text(c + 12);
  r.last_message_sender_id = q.column_optional_text(c + 13);
  r.last_message_at = q.column_optional_text(c + 14);
  return r;
}

RoomMember read_member(const Statement& q, int c) {
  RoomMember m;
  m.room_id = q.column_text(c);
  m.user_id = q.column_text(c + 1);
  m.role = q.column_text(c + 2);
  m.joined_at = q.column_text(c + 3);
  m.invited_by = q.column_optional_text(c + 4);
  m.last_read_message_id = q.column_optional_text(c + 5);
  return m;
}

RoomInvitation read_invitation(const Statement& q, int c) {
  RoomInvitation i;
  i.id = q.column_text(c);
  i.room_id = q.column_text(c + 1);
  i.email = q.column_text(c + 2);
  i.user_id = q.column_text(c + 3);
  i.role = q.column_text(c + 4);
  i.invited_by = q.column_text(c + 5);
  i.workspace_invitation_id = q.column_optional_text(c + 6);
  i.owns_workspace_invitation = q.column_int(c + 7) != 0;
  i.status = q.column_text(c + 8);
  i.created_at = q.column_text(c + 9);
  return i;
}

std::vector<MemberRow> read_member_rows(Statement& q) {
  std::vector<MemberRow> out;
  while (q.step()) out.push_back({read_user_row(q, 0), read_member(q, 10), std::nullopt});
  return out;
}

}  // namespace

// These texts are the values the rooms table's kind CHECK accepts; parse_room_kind inverts this
// mapping.
std::string_view to_string(RoomKind kind) {
  switch (kind) {
    case RoomKind::channel:
      return "channel";
    case RoomKind::thread:
      return "thread";
    case RoomKind::direct_message:
      return "direct_message";
    case RoomKind::live:
      return "live";
  }
  // Reached only for a value outside the four enumerators.
  return "thread";
}

std::optional<RoomKind> parse_room_kind(std::string_view text) {
  for (auto kind :
       {RoomKind::channel, RoomKind::thread, RoomKind::direct_message, RoomKind::live}) {
    // The comparison is exact, so "Channel" gives nullopt.
    if (text == to_string(kind)) return kind;
  }
  return std::nullopt;
}

// The word used in refusal texts: direct messages read "conversation" and live rooms "live call".
std::string_view Room::word() const {
  switch (kind) {
    case RoomKind::channel:
      return "channel";
    case RoomKind::thread:
      return "thread";
    case RoomKind::direct_message:
      return "conversation";
    case RoomKind::live:
      return "live call";
  }
  return "conversation";
}

// The ids are sorted and de-duplicated, so one set of people gives one name in any order:
// {"b","a","b"} gives "dm:a:b". With the rooms_dm_identity index, this keeps one live direct
// message per set of people in each workspace.
std::string dm_canonical_name(std::vector<std::string> participant_ids) {
  std::sort(participant_ids.begin(), participant_ids.end());
  participant_ids.erase(std::unique(participant_ids.begin(), participant_ids.end()),
                        participant_ids.end());
  std::string out = "dm";
  for (const auto& id : participant_ids) out += ":" + id;
  return out;
}

// Names are sorted by byte value and joined with ", ", and duplicates are kept. For example,
// {"amy","Zoe"} gives "Zoe, amy", because uppercase letters sort first.
std::string dm_room_name(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

bool is_message_id(std::string_view text) {
  // The text must be 1 to 32 decimal digits, with no sign or other characters.
  return !text.empty() && text.size() <= 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares two digit strings as numbers of any length. Leading zeros are stripped while keeping
// one digit, so "000" becomes "0". A shorter string is then smaller, and equal lengths compare as
// text. Example: "0099" against "100" becomes "99" against "100", and two digits is less than
// three, so the result is true.
bool message_id_before(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view s) {
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
    return s;
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

RoomStore::RoomStore(Database& db, Clock& clock) : db_(db), clock_(clock) {
  // Creates the four tables and their indexes under the migration name "rooms". Deleted rooms keep
  // their rows, so the partial indexes skip rows with deleted_at set. room_invitations_pending
  // allows at most one PENDING invitation per room and email.
  migrate(db_, "rooms",
          {
              "CREATE TABLE rooms ("
              " id TEXT PRIMARY KEY,"
              " workspace_id TEXT NOT NULL REFERENCES workspaces(id),"
              " kind TEXT NOT NULL CHECK (kind IN ('channel', 'thread', 'direct_message', 'live')),"
              " name TEXT NOT NULL,"
              " type TEXT,"
              " canonical_name TEXT,"
              " replies_enabled INTEGER,"
              " default_agent TEXT,"
              " created_by TEXT NOT NULL REFERENCES users(id),"
              " created_at TEXT NOT NULL,"
              " updated_at TEXT NOT NULL,"
              " last_message_id TEXT,"
              " last_message_preview TEXT,"
              " last_message_sender_id TEXT,"
              " last_message_at TEXT,"
              " deleted_at TEXT)",
              "CREATE INDEX rooms_workspace ON rooms(workspace_id, updated_at)"
              " WHERE deleted_at IS NULL",
              // One direct message per set of people in a workspace.
              "CREATE UNIQUE INDEX rooms_dm_identity ON rooms(workspace_id, canonical_name)"
              " WHERE canonical_name IS NOT NULL AND deleted_at IS NULL",
              "CREATE TABLE room_members ("
              " room_id TEXT NOT NULL REFERENCES rooms(id),"
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " role TEXT NOT NULL CHECK (role IN ('OWNER', 'ADMIN', 'MEMBER', 'GUEST')),"
              " joined_at TEXT NOT NULL,"
              " invited_by TEXT REFERENCES users(id),"
              " last_read_message_id TEXT,"
              " seq INTEGER NOT NULL,"
              " PRIMARY KEY (room_id, user_id))",
              "CREATE INDEX room_members_user ON room_members(user_id)",
              "CREATE TABLE room_invitations ("
              " id TEXT PRIMARY KEY,"
              " room_id TEXT NOT NULL REFERENCES rooms(id),"
              " email TEXT NOT NULL,"
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " role TEXT NOT NULL CHECK (role IN ('ADMIN', 'MEMBER', 'GUEST')),"
              " invited_by TEXT NOT NULL REFERENCES users(id),"
              " workspace_invitation_id TEXT,"
              " owns_workspace_invitation INTEGER NOT NULL DEFAULT 0,"
              " status TEXT NOT NULL CHECK (status IN ('PENDING', 'ACCEPTED', 'CANCELLED')),"
              " created_at TEXT NOT NULL,"
              " closed_at TEXT)",
              "CREATE UNIQUE INDEX room_invitations_pending ON room_invitations(room_id, email)"
              " WHERE status = 'PENDING'",
              "CREATE INDEX room_invitations_email ON room_invitations(email, status)",
              "CREATE INDEX room_invitations_workspace_invitation"
              " ON room_invitations(workspace_invitation_id)",
              "CREATE TABLE reply_read_markers ("
              " room_id TEXT NOT NULL REFERENCES rooms(id),"
              " reply_root_id TEXT NOT NULL,"
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " last_read_message_id TEXT NOT NULL,"
              " updated_at TEXT NOT NULL,"
              " PRIMARY KEY (room_id, reply_root_id, user_id))",
              // Each person's landing thread and landing direct message.
              "CREATE INDEX rooms_landing ON rooms(created_by, type) WHERE type IS NOT NULL",
          });
}

Room RoomStore::create(const NewRoom& in) {
  // A caller-supplied id is used as is, otherwise a fresh UUID. created_at and updated_at share
  // one reading of the clock.
  std::string id = in.id ? *in.id : new_uuid();
  std::string now = iso8601(clock_.now());
  Statement(db_,
            "INSERT INTO rooms(id, workspace_id, kind, name, type, canonical_name, created_by,"
            " created_at, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind_all(id, in.workspace_id, to_string(in.kind), in.name, in.type, in.canonical_name,
                in.created_by, now, now)
      .run();
  // The creator is always added first as OWNER, so seq puts them first in member_ids. A members
  // entry naming the creator is skipped, so it can neither override that role nor hit the primary
  // key.
  add_member(id, in.created_by, kRoomOwner, std::nullopt);
  for (const auto& [user_id, role] : in.members) {
    if (user_id != in.created_by) add_member(id, user_id, role, in.created_by);
  }
  // The room is read back so the result carries what the insert left unset, such as empty
  // last-message fields and replies_enabled.
  return *find(id);
}

std::optional<Room> RoomStore::find(std::string_view id) {
  Statement q(
      db_, sql({"SELECT ", kRoomColumns, " FROM rooms r WHERE r.id = ? AND r.deleted_at IS NULL"}));
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return read_room(q, 0);
}

std::vector<Room> RoomStore::rooms_of(std::string_view user_id, std::string_view workspace_id) {
  Statement q(db_, sql({"SELECT ", kRoomColumns,
                        " FROM rooms r JOIN room_members m ON m.room_id = r.id"
                        " WHERE m.user_id = ? AND r.workspace_id = ? AND r.deleted_at IS NULL"
                        " ORDER BY r.updated_at DESC, r.id DESC"}));
  q.bind_all(user_id, workspace_id);
  std::vector<Room> out;
  while (q.step()) out.push_back(read_room(q, 0));
  return out;
}

// Unlike find, this does not filter on deleted_at, so a soft-deleted id still counts as existing.
bool RoomStore::exists(std::string_view id) {
  Statement q(db_, "SELECT 1 FROM rooms WHERE id = ?");
  q.bind(1, id);
  return q.step();
}

std::optional<Room> RoomStore::find_dm(std::string_view workspace_id,
                                       std::string_view canonical_name) {
  Statement q(db_, sql({"SELECT ", kRoomColumns,
                        " FROM rooms r WHERE r.workspace_id = ? AND r.canonical_name = ?"
                        " AND r.deleted_at IS NULL"}));
  q.bind_all(workspace_id, canonical_name);
  if (!q.step()) return std::nullopt;
  return read_room(q, 0);
}

std::optional<Room> RoomStore::find_unused_landing(std::string_view workspace_id,
                                                   std::string_view user_id,
                                                   std::string_view type) {
  // Returns the oldest landing room of this type that this person created in the workspace and
  // that has no message yet and is not deleted. Ties on created_at are broken by id.
  Statement q(db_, sql({"SELECT ", kRoomColumns,
                        " FROM rooms r WHERE r.workspace_id = ? AND r.created_by = ?"
                        " AND r.type = ? AND r.last_message_id IS NULL AND r.deleted_at IS NULL"
                        " ORDER BY r.created_at, r.id LIMIT 1"}));
  q.bind_all(workspace_id, user_id, type);
  if (!q.step()) return std::nullopt;
  return read_room(q, 0);
}

void RoomStore::mark_deleted(std::string_view id) {
  std::string now = iso8601(clock_.now());
  // A soft delete: the room and its member rows stay, and updated_at moves to the deletion time.
  Statement(db_, "UPDATE rooms SET deleted_at = ?, updated_at = ? WHERE id = ?")
      .bind_all(now, now, id)
      .run();
  // Invitations into a room that is gone can no longer be honoured.
  Statement(db_,
            "UPDATE room_invitations SET status = 'CANCELLED', closed_at = ?"
            " WHERE room_id = ? AND status = 'PENDING'")
      .bind_all(now, id)
      .run();
}

void RoomStore::rename(std::string_view id, std::string_view name) {
  Statement(db_, "UPDATE rooms SET name = ?, updated_at = ? WHERE id = ?")
      .bind_all(name, iso8601(clock_.now()), id)
      .run();
}

// nullopt stores NULL, which read_room reads back as no explicit setting.
void RoomStore::set_replies_enabled(std::string_view id, std::optional<bool> enabled) {
  Statement q(db_, "UPDATE rooms SET replies_enabled = ?, updated_at = ? WHERE id = ?");
  if (enabled) {
    q.bind(1, *enabled);
  } else {
    q.bind_null(1);
  }
  q.bind(2, iso8601(clock_.now())).bind(3, id).run();
}

void RoomStore::set_default_agent(std::string_view id, std::string_view model) {
  Statement(db_, "UPDATE rooms SET default_agent = ?, updated_at = ? WHERE id = ?")
      .bind_all(model, iso8601(clock_.now()), id)
      .run();
}

void RoomStore::record_last_message(std::string_view id, std::string_view message_id,
                                    std::string_view preview, std::string_view sender_id,
                                    std::string_view at) {
  // `at` fills both last_message_at and updated_at, so rooms_of, which orders by updated_at, lists
  // the room with the newest message first.
  Statement(db_,
            "UPDATE rooms SET last_message_id = ?, last_message_preview = ?,"
            " last_message_sender_id = ?, last_message_at = ?, updated_at = ? WHERE id = ?")
      .bind_all(message_id, preview, sender_id, at, at, id)
      .run();
}

std::optional<RoomMember> RoomStore::member(std::string_view room_id, std::string_view user_id) {
  Statement q(db_, sql({"SELECT ", kMemberColumns,
                        " FROM room_members m WHERE m.room_id = ? AND m.user_id = ?"}));
  q.bind_all(room_id, user_id);
  if (!q.step()) return std::nullopt;
  return read_member(q, 0);
}

std::vector<MemberRow> RoomStore::members(std::string_view room_id) {
  Statement q(db_, sql({"SELECT ", kUserJoinColumns, ", ", kMemberColumns,
                        " FROM room_members m JOIN users u ON u.id = m.user_id"
                        " WHERE m.room_id = ?"}));
  q.bind(1, room_id);
  std::vector<MemberRow> out = read_member_rows(q);
  // Pending invitations join users on the invitation's user_id. They are appended as rows that
  // carry the invitation and no member.
  Statement p(db_, sql({"SELECT ", kUserJoinColumns, ", ", kInvitationColumns,
                        " FROM room_invitations i JOIN users u ON u.id = i.user_id"
                        " WHERE i.room_id = ? AND i.status = 'PENDING'"}));
  p.bind(1, room_id);
  while (p.step()) out.push_back({read_user_row(p, 0), std::nullopt, read_invitation(p, 10)});
  // The merged list is sorted by lowercased name, with ties broken by user id, so members and
  // invitees interleave alphabetically.
  std::sort(out.begin(), out.end(), [](const MemberRow& a, const MemberRow& b) {
    std::string an = lowercase(a.user.name);
    std::string bn = lowercase(b.user.name);
    return an != bn ? an < bn : a.user.id < b.user.id;
  });
  return out;
}

std::vector<MemberRow> RoomStore::members_by_ids(std::string_view room_id,
                                                 const std::vector<std::string>& user_ids) {
  // One statement for the whole list: the ids travel as a bound JSON array.
  json::array ids;
  // An empty list serialises to "[]" and matches no rows. No ORDER BY is given, so the order of
  // the result is not fixed.
  for (const auto& id : user_ids) ids.emplace_back(id);
  Statement q(db_, sql({"SELECT ", kUserJoinColumns, ", ", kMemberColumns,
                        " FROM room_members m JOIN users u ON u.id = m.user_id"
                        " WHERE m.room_id = ? AND m.user_id IN (SELECT value FROM json_each(?))"}));
  q.bind_all(room_id, json::serialize(ids));
  return read_member_rows(q);
}

std::vector<MemberRow> RoomStore::search_members(std::string_view room_id, std::string_view q,
                                                 int64_t limit, int64_t offset) {
  // instr() rather than LIKE: the search text is matched literally, '%' and '_' included.
  Statement s(db_, sql({"SELECT ", kUserJoinColumns, ", ", kMemberColumns,
                        " FROM room_members m JOIN users u ON u.id = m.user_id"
                        " WHERE m.room_id = ? AND (? = '' OR instr(lower(u.name), lower(?)) > 0"
                        " OR instr(lower(u.email), lower(?)) > 0"
                        " OR instr(lower(u.handle), lower(?)) > 0)"
                        " ORDER BY u.name COLLATE NOCASE, u.id LIMIT ? OFFSET ?"}));
  // One row more than `limit` is fetched, so a caller can tell that another page exists. The same
  // text fills all four placeholders, and an empty text matches every member.
  s.bind_all(room_id, q, q, q, q, limit + 1, offset);
  return read_member_rows(s);
}

std::vector<std::string> RoomStore::member_ids(std::string_view room_id) {
  // Ordered by seq, which is join order, unlike members(), which sorts by name.
  Statement q(db_, "SELECT user_id FROM room_members WHERE room_id = ? ORDER BY seq");
  q.bind(1, room_id);
  std::vector<std::string> out;
  while (q.step()) out.push_back(q.column_text(0));
  return out;
}

int64_t RoomStore::member_count(std::string_view room_id) {
  Statement q(db_, "SELECT COUNT(*) FROM room_members WHERE room_id = ?");
  q.bind(1, room_id);
  q.step();
  // COUNT(*) always yields one row, so the result of step is not checked.
  return q.column_int(0);
}

bool RoomStore::has_external_member(const Room& room) {
  // A member counts as external when they have no row in the room's workspace, their row there is
  // not ACTIVE, or their workspace role is EXTERNAL_MEMBER or EXTERNAL_GUEST.
  Statement q(db_,
              "SELECT 1 FROM room_members m LEFT JOIN workspace_members w"
              " ON w.workspace_id = ? AND w.user_id = m.user_id"
              " WHERE m.room_id = ? AND (w.user_id IS NULL OR w.status <> 'ACTIVE'"
              " OR w.role IN ('EXTERNAL_MEMBER', 'EXTERNAL_GUEST')) LIMIT 1");
  q.bind_all(room.workspace_id, room.id);
  return q.step();
}

std::vector<std::string> RoomStore::other_member_names(std::string_view room_id,
                                                       std::string_view viewer) {
  // Everyone but the viewer, ordered case-insensitively by name and then by id, the same order
  // that facts_of builds other_names in.
  Statement q(db_,
              "SELECT u.name FROM room_members m JOIN users u ON u.id = m.user_id"
              " WHERE m.room_id = ? AND m.user_id <> ? ORDER BY u.name COLLATE NOCASE, u.id");
  q.bind_all(room_id, viewer);
  std::vector<std::string> out;
  while (q.step()) out.push_back(q.column_text(0));
  return out;
}

std::unordered_map<std::string, RoomFacts> RoomStore::facts_of(std::string_view user_id,
                                                               std::string_view workspace_id) {
  // "me": the viewer's memberships in the workspace's live rooms; every query starts there.
  static constexpr std::string_view kMine =
      " FROM room_members me JOIN rooms r ON r.id = me.room_id"
      " WHERE me.user_id = ?1 AND r.workspace_id = ?2 AND r.deleted_at IS NULL";
  // Four queries each fill one field for every room of the viewer, keyed by room id. room_json
  // given these facts must match room_json computed room by room, so each query has to stay
  // equivalent to its single-room counterpart.
  std::unordered_map<std::string, RoomFacts> out;
  {
    // ?1 and ?2 are numbered, so one pair of bindings serves each use. This query restates kMine
    // with the alias m, because kMemberColumns is written against m.
    Statement q(db_, sql({"SELECT ", kMemberColumns,
                          " FROM room_members m JOIN rooms r ON r.id = m.room_id"
                          " WHERE m.user_id = ?1 AND r.workspace_id = ?2"
                          " AND r.deleted_at IS NULL"}));
    q.bind_all(user_id, workspace_id);
    while (q.step()) {
      RoomMember m = read_member(q, 0);
      out[m.room_id].viewer = std::move(m);
    }
  }
  {
    // A correlated count for each of the viewer's rooms, the viewer included, matching
    // member_count.
    Statement q(db_, sql({"SELECT me.room_id,"
                          " (SELECT COUNT(*) FROM room_members c WHERE c.room_id = me.room_id)",
                          kMine}));
    q.bind_all(user_id, workspace_id);
    while (q.step()) out[q.column_text(0)].member_count = q.column_int(1);
  }
  {
    // The same test as has_external_member, for all rooms at once.
    Statement q(db_, sql({"SELECT me.room_id", kMine,
                          " AND EXISTS (SELECT 1 FROM room_members m LEFT JOIN workspace_members w"
                          " ON w.workspace_id = r.workspace_id AND w.user_id = m.user_id"
                          " WHERE m.room_id = me.room_id AND (w.user_id IS NULL"
                          " OR w.status <> 'ACTIVE'"
                          " OR w.role IN ('EXTERNAL_MEMBER', 'EXTERNAL_GUEST')))"}));
    // Only rooms that pass the test return a row. Any other room's has_external_member is not
    // written here.
    q.bind_all(user_id, workspace_id);
    while (q.step()) out[q.column_text(0)].has_external_member = true;
  }
  {
    // Only direct messages get other_names. Ordering by room and then by name case-insensitively
    // and id appends each room's names in the same order as other_member_names.
    Statement q(db_,
                "SELECT me.room_id, u.name FROM room_members me JOIN rooms r ON r.id = me.room_id"
                " JOIN room_members o ON o.room_id = me.room_id AND o.user_id <> me.user_id"
                " JOIN users u ON u.id = o.user_id"
                " WHERE me.user_id = ?1 AND r.workspace_id = ?2 AND r.deleted_at IS NULL"
                " AND r.kind = 'direct_message'"
                " ORDER BY me.room_id, u.name COLLATE NOCASE, u.id");
    q.bind_all(user_id, workspace_id);
    while (q.step()) out[q.column_text(0)].other_names.push_back(q.column_text(1));
  }
  return out;
}

// seq is one counter across the whole table (MAX over every room plus one), so only its relative
// order within a room matters. Adding a person who is already a member fails on the primary key.
void RoomStore::add_member(std::string_view room_id, std::string_view user_id,
                           std::string_view role, const std::optional<std::string>& invited_by) {
  // seq keeps the order people joined in, even within one millisecond.
  Statement(db_,
            "INSERT INTO room_members(room_id, user_id, role, joined_at, invited_by, seq)"
            " VALUES(?, ?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM room_members))")
      .bind_all(room_id, user_id, role, iso8601(clock_.now()), invited_by)
      .run();
}

void RoomStore::remove_member(std::string_view room_id, std::string_view user_id) {
  // Removing a person also drops their reply read markers in that room, so a later rejoin starts
  // with no markers.
  Statement(db_, "DELETE FROM room_members WHERE room_id = ? AND user_id = ?")
      .bind_all(room_id, user_id)
      .run();
  Statement(db_, "DELETE FROM reply_read_markers WHERE room_id = ? AND user_id = ?")
      .bind_all(room_id, user_id)
      .run();
}

void RoomStore::set_role(std::string_view room_id, std::string_view user_id,
                         std::string_view role) {
  Statement(db_, "UPDATE room_members SET role = ? WHERE room_id = ? AND user_id = ?")
      .bind_all(role, room_id, user_id)
      .run();
}

int64_t RoomStore::count_role(std::string_view room_id, std::string_view role) {
  Statement q(db_, "SELECT COUNT(*) FROM room_members WHERE room_id = ? AND role = ?");
  q.bind_all(room_id, role);
  q.step();
  return q.column_int(0);
}

std::optional<std::string> RoomStore::successor(std::string_view room_id,
                                                std::string_view leaving_user) {
  // Chooses who takes over: admins first, then members, each in join order. Guests and owners are
  // never chosen, and nullopt means nobody qualifies.
  Statement q(db_,
              "SELECT user_id FROM room_members WHERE room_id = ? AND user_id <> ?"
              " AND role IN ('ADMIN', 'MEMBER')"
              " ORDER BY CASE role WHEN 'ADMIN' THEN 0 ELSE 1 END, seq LIMIT 1");
  q.bind_all(room_id, leaving_user);
  if (!q.step()) return std::nullopt;
  return q.column_text(0);
}

RoomStore::Marker RoomStore::advance_read_marker(std::string_view room_id, std::string_view user_id,
                                                 std::string_view message_id) {
  auto current = member(room_id, user_id);
  // For a non-member nothing is written: the requested id is echoed and the flag is false.
  if (!current) return {std::string(message_id), false};
  // Markers only move forward. With "99" stored, "120" is written. With "120" stored, "99" returns
  // "120" and false.
  if (current->last_read_message_id &&
      !message_id_before(*current->last_read_message_id, message_id)) {
    return {*current->last_read_message_id, false};
  }
  Statement(db_,
            "UPDATE room_members SET last_read_message_id = ? WHERE room_id = ? AND user_id = ?")
      .bind_all(message_id, room_id, user_id)
      .run();
  return {std::string(message_id), true};
}

RoomStore::Marker RoomStore::advance_reply_read_marker(std::string_view room_id,
                                                       std::string_view root_id,
                                                       std::string_view user_id,
                                                       std::string_view message_id) {
  Statement q(db_,
              "SELECT last_read_message_id FROM reply_read_markers"
              " WHERE room_id = ? AND reply_root_id = ? AND user_id = ?");
  q.bind_all(room_id, root_id, user_id);
  // Without a row any id is accepted; an existing marker is replaced only by a later id, the same
  // rule as the room marker.
  if (q.step()) {
    std::string current = q.column_text(0);
    if (!message_id_before(current, message_id)) return {current, false};
  }
  // An upsert, so the first read and later advances share one statement.
  Statement(db_,
            "INSERT INTO reply_read_markers(room_id, reply_root_id, user_id, last_read_message_id,"
            " updated_at) VALUES(?, ?, ?, ?, ?) ON CONFLICT(room_id, reply_root_id, user_id)"
            " DO UPDATE SET last_read_message_id = excluded.last_read_message_id,"
            " updated_at = excluded.updated_at")
      .bind_all(room_id, root_id, user_id, message_id, iso8601(clock_.now()))
      .run();
  return {std::string(message_id), true};
}

RoomInvitation RoomStore::create_invitation(
    std::string_view room_id, std::string_view email, std::string_view user_id,
    std::string_view role, std::string_view invited_by,
    const std::optional<std::string>& workspace_invitation_id, bool owns_workspace_invitation) {
  RoomInvitation i;
  i.id = new_uuid();
  i.room_id = room_id;
  // Emails are stored lowercased, and each lookup by email lowercases its argument, so matching
  // ignores letter case.
  i.email = lowercase(email);
  i.user_id = user_id;
  i.role = role;
  i.invited_by = invited_by;
  i.workspace_invitation_id = workspace_invitation_id;
  i.owns_workspace_invitation = owns_workspace_invitation;
  i.status = kInvitationPending;
  i.created_at = iso8601(clock_.now());
  // room_invitations_pending makes a second PENDING invitation for the same room and email fail
  // here.
  Statement(db_,
            "INSERT INTO room_invitations(id, room_id, email, user_id, role, invited_by,"
            " workspace_invitation_id, owns_workspace_invitation, status, created_at)"
            " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind_all(i.id, i.room_id, i.email, i.user_id, i.role, i.invited_by,
                i.workspace_invitation_id, i.owns_workspace_invitation, i.status, i.created_at)
      .run();
  return i;
}

std::optional<RoomInvitation> RoomStore::pending_invitation(std::string_view room_id,
                                                            std::string_view email) {
  Statement q(db_, sql({"SELECT ", kInvitationColumns,
                        " FROM room_invitations i WHERE i.room_id = ? AND i.email = ?"
                        " AND i.status = 'PENDING'"}));
  q.bind_all(room_id, lowercase(email));
  if (!q.step()) return std::nullopt;
  return read_invitation(q, 0);
}

std::vector<RoomInvitation> RoomStore::pending_invitations_in_workspace(
    std::string_view workspace_id, std::string_view email) {
  // Invitations into deleted rooms are skipped; listed newest first.
  Statement q(db_, sql({"SELECT ", kInvitationColumns,
                        " FROM room_invitations i JOIN rooms r ON r.id = i.room_id"
                        " WHERE r.workspace_id = ? AND r.deleted_at IS NULL AND i.email = ?"
                        " AND i.status = 'PENDING' ORDER BY i.created_at DESC, i.id"}));
  q.bind_all(workspace_id, lowercase(email));
  std::vector<RoomInvitation> out;
  while (q.step()) out.push_back(read_invitation(q, 0));
  return out;
}

std::vector<RoomInvitation> RoomStore::invitations_by_workspace_invitation(
    std::string_view workspace_invitation_id) {
  // Unlike the other invitation lookups, this one returns invitations of every status, newest
  // first.
  Statement q(db_, sql({"SELECT ", kInvitationColumns,
                        " FROM room_invitations i WHERE i.workspace_invitation_id = ?"
                        " ORDER BY i.created_at DESC, i.id"}));
  q.bind(1, workspace_invitation_id);
  std::vector<RoomInvitation> out;
  while (q.step()) out.push_back(read_invitation(q, 0));
  return out;
}

// The status is not checked here; the table's CHECK allows only PENDING, ACCEPTED or CANCELLED.
void RoomStore::close_invitation(std::string_view id, std::string_view status) {
  Statement(db_, "UPDATE room_invitations SET status = ?, closed_at = ? WHERE id = ?")
      .bind_all(status, iso8601(clock_.now()), id)
      .run();
}

int64_t RoomStore::count_pending_on(std::string_view workspace_invitation_id) {
  // Only PENDING rows count; accepted and cancelled invitations linked to the same workspace
  // invitation are ignored.
  Statement q(db_,
              "SELECT COUNT(*) FROM room_invitations WHERE workspace_invitation_id = ?"
              " AND status = 'PENDING'");
  q.bind(1, workspace_invitation_id);
  q.step();
  return q.column_int(0);
}

}  // namespace nimbrel::service::rooms
