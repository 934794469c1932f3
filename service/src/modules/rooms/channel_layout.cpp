#include "modules/rooms/channel_layout.h"

#include <algorithm>
#include <unordered_map>

#include "auth/base64url.h"
#include "core/http_error.h"
#include "core/ids.h"
#include "core/services.h"

namespace nimbrel::service::rooms {

namespace {

struct SectionDefault {
  std::string_view key;
  std::string_view name;
};

// Every user's sections in every workspace, in the order the layout lists them.
constexpr SectionDefault kSections[] = {
    {"starred", "Starred"},
    {"private_threads", "Private Threads"},
    {"shared_threads", "Shared Threads"},
    {"external_threads", "External Threads"},
    {"channels", "Channels"},
    {"dms", "Messages"},
    {"external_dms", "External Connections"},
    {"archives", "Archives"},
};

// The cursor names the last room of a page by its change time and id; base64url keeps it opaque
// so clients pass it back as it came.
std::string encode_cursor(std::string_view updated_at, std::string_view id) {
  return base64url_encode(std::string(updated_at) + "\n" + std::string(id));
}

struct Position {
  std::string updated_at;
  std::string id;
};

Position decode_cursor(std::string_view cursor) {
  auto text = base64url_decode(cursor);
  if (text) {
    auto nl = text->find('\n');
    if (nl != std::string::npos && nl > 0 && nl + 1 < text->size()) {
      return {text->substr(0, nl), text->substr(nl + 1)};
    }
  }
  throw bad_request("The cursor is not one this list gave out", "INVALID_CURSOR");
}

// What a list filter keeps, as values bound into the page query: only rooms with this
// Starred/Archives preference, rooms outside Archives, and rooms whose own section is this one.
struct ListFilter {
  std::optional<std::string_view> preference;
  bool skip_archived = false;
  std::optional<std::string_view> natural;
};

ListFilter with_preference(std::string_view preference) {
  ListFilter f;
  f.preference = preference;
  return f;
}

// Rooms outside Archives; with `natural`, only those whose own section it is.
ListFilter unarchived(std::optional<std::string_view> natural = std::nullopt) {
  ListFilter f;
  f.skip_archived = true;
  f.natural = natural;
  return f;
}

ListFilter list_filter(ChannelLayouts::ListKind kind, std::string_view filter) {
  if (filter == "starred") return with_preference("starred");
  if (kind == ChannelLayouts::ListKind::dms) {
    if (filter == "archived") return with_preference("archives");
    if (filter == "all") return unarchived();
    if (filter == "external") return unarchived("external_dms");
  } else {
    if (filter == "all") return unarchived();
    if (filter == "private") return unarchived("private_threads");
    if (filter == "shared") return unarchived("shared_threads");
    if (filter == "external") return unarchived("external_threads");
    if (filter == "channels") return unarchived("channels");
  }
  // A filter the list does not know keeps nothing (the routes refuse it before this).
  return unarchived("");
}

// One page of a thread or DM list, newest change first (ties by id, descending), resuming after
// the cursor's room: the same order and positions as RoomStore::rooms_of. The filter is applied
// here rather than on a whole list read into memory, so a page costs the same for 20 rooms as
// for 2,000. A room's own section is worked out only for the filters that ask for one: it costs
// two lookups in room_members (the member count, and whether someone is from outside the
// workspace, the same test as RoomStore::has_external_member). Live rooms and landing rooms
// before their first message never appear in the lists. Answers the room id and the user's
// preference for it; one row more than the page holds tells that a next page exists.
constexpr std::string_view kPageQuery =
    "SELECT r.id, r.updated_at, p.section"
    " FROM room_members me JOIN rooms r ON r.id = me.room_id"
    " LEFT JOIN layout_preferences p ON p.user_id = me.user_id AND p.room_id = r.id"
    " WHERE me.user_id = ?1 AND r.workspace_id = ?2 AND r.deleted_at IS NULL"
    " AND CASE WHEN ?3 THEN r.kind = 'direct_message' ELSE r.kind IN ('channel', 'thread') END"
    " AND (r.type IS NULL OR r.last_message_id IS NOT NULL)"
    " AND (?4 IS NULL OR r.updated_at < ?4 OR (r.updated_at = ?4 AND r.id < ?5))"
    " AND (?6 IS NULL OR p.section IS ?6)"
    " AND (?7 = 0 OR p.section IS NOT 'archives')"
    " AND (?8 IS NULL OR ?8 = CASE r.kind"
    "  WHEN 'channel' THEN 'channels'"
    "  WHEN 'direct_message' THEN"
    "   CASE WHEN EXISTS (SELECT 1 FROM room_members o LEFT JOIN workspace_members w"
    "    ON w.workspace_id = r.workspace_id AND w.user_id = o.user_id"
    "    WHERE o.room_id = r.id AND (w.user_id IS NULL OR w.status <> 'ACTIVE'"
    "    OR w.role IN ('EXTERNAL_MEMBER', 'EXTERNAL_GUEST')))"
    "   THEN 'external_dms' ELSE 'dms' END"
    "  ELSE"
    "   CASE WHEN (SELECT COUNT(*) FROM room_members c WHERE c.room_id = r.id) <= 1"
    "   THEN 'private_threads'"
    "   WHEN EXISTS (SELECT 1 FROM room_members o LEFT JOIN workspace_members w"
    "    ON w.workspace_id = r.workspace_id AND w.user_id = o.user_id"
    "    WHERE o.room_id = r.id AND (w.user_id IS NULL OR w.status <> 'ACTIVE'"
    "    OR w.role IN ('EXTERNAL_MEMBER', 'EXTERNAL_GUEST')))"
    "   THEN 'external_threads' ELSE 'shared_threads' END"
    "  END)"
    " ORDER BY r.updated_at DESC, r.id DESC LIMIT ?9";

std::vector<std::string> read_order(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  boost::system::error_code ec;
  json::value v = json::parse(*text, ec);
  if (ec || !v.is_array()) return out;
  for (const auto& item : v.as_array()) {
    if (item.is_string()) out.emplace_back(item.as_string());
  }
  return out;
}

}  // namespace

ChannelLayouts::ChannelLayouts(RoomDirectory& rooms) : rooms_(rooms) {
  migrate(rooms_.services().db, "channel_layout",
          {
              "CREATE TABLE layout_sections ("
              " id TEXT PRIMARY KEY,"
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " workspace_id TEXT NOT NULL REFERENCES workspaces(id),"
              " system_key TEXT NOT NULL,"
              " name TEXT NOT NULL,"
              " display_order INTEGER NOT NULL,"
              " is_collapsed INTEGER NOT NULL DEFAULT 0,"
              " room_order TEXT,"
              " UNIQUE (user_id, workspace_id, system_key))",
              "CREATE TABLE layout_preferences ("
              " user_id TEXT NOT NULL REFERENCES users(id),"
              " room_id TEXT NOT NULL REFERENCES rooms(id),"
              " section TEXT NOT NULL CHECK (section IN ('starred', 'archives')),"
              " PRIMARY KEY (user_id, room_id))",
          });
}

const std::vector<std::string_view>& ChannelLayouts::section_keys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const auto& s : kSections) out.push_back(s.key);
    return out;
  }();
  return keys;
}

void ChannelLayouts::ensure_sections(std::string_view user_id, std::string_view workspace_id) {
  Database& db = rooms_.services().db;
  Statement have(db, "SELECT COUNT(*) FROM layout_sections WHERE user_id = ? AND workspace_id = ?");
  have.bind_all(user_id, workspace_id);
  have.step();
  if (have.column_int(0) == static_cast<int64_t>(std::size(kSections))) return;
  Transaction tx(db);
  Statement insert(db,
                   "INSERT OR IGNORE INTO layout_sections(id, user_id, workspace_id, system_key,"
                   " name, display_order) VALUES(?, ?, ?, ?, ?, ?)");
  int64_t order = 0;
  for (const auto& s : kSections) {
    insert.reset();
    insert.bind_all(new_uuid(), user_id, workspace_id, s.key, s.name, order++);
    insert.run();
  }
  tx.commit();
}

std::map<std::string, std::string, std::less<>> ChannelLayouts::preferences(
    std::string_view user_id, std::string_view workspace_id) {
  Statement q(rooms_.services().db,
              "SELECT p.room_id, p.section FROM layout_preferences p JOIN rooms r"
              " ON r.id = p.room_id WHERE p.user_id = ? AND r.workspace_id = ?");
  q.bind_all(user_id, workspace_id);
  std::map<std::string, std::string, std::less<>> out;
  while (q.step()) out.emplace(q.column_text(0), q.column_text(1));
  return out;
}

std::optional<ChannelLayouts::Filed> ChannelLayouts::file(
    const Room& room, std::string_view user_id,
    const std::map<std::string, std::string, std::less<>>& prefs, const RoomFacts* facts) {
  if (room.kind == RoomKind::live) return std::nullopt;
  // A landing room is the user's reusable empty room; it joins the lists with its first message.
  if (room.type && !room.last_message_id) return std::nullopt;
  Filed f;
  f.record = rooms_.room_json(room, user_id, facts);
  if (auto* key = f.record.if_contains("original_system_key"); key && key->is_string()) {
    f.natural = std::string(key->as_string());
  }
  auto pref = prefs.find(room.id);
  f.section = pref != prefs.end() ? pref->second : f.natural;
  f.record["system_key"] = f.section;
  f.record["original_system_key"] = f.natural;
  return f;
}

json::object ChannelLayouts::layout(std::string_view user_id,
                                    const workspaces::Workspace& workspace) {
  ensure_sections(user_id, workspace.id);
  auto prefs = preferences(user_id, workspace.id);

  // Every room of the workspace is listed: read what the records need for all of them at once.
  auto facts = rooms_.store().facts_of(user_id, workspace.id);
  std::unordered_map<std::string, std::vector<std::pair<std::string, json::object>>> by_section;
  for (const Room& room : rooms_.store().rooms_of(user_id, workspace.id)) {
    auto known = facts.find(room.id);
    if (auto f = file(room, user_id, prefs, known != facts.end() ? &known->second : nullptr)) {
      by_section[f->section].emplace_back(room.id, std::move(f->record));
    }
  }

  Statement q(rooms_.services().db,
              "SELECT id, system_key, name, display_order, is_collapsed, room_order"
              " FROM layout_sections WHERE user_id = ? AND workspace_id = ?"
              " ORDER BY display_order, rowid");
  q.bind_all(user_id, workspace.id);
  json::array sections;
  while (q.step()) {
    std::string key = q.column_text(1);
    auto& rooms = by_section[key];
    // The user's own order first, then whatever it does not name, newest first (as listed).
    std::vector<std::string> order = read_order(q.column_optional_text(5));
    std::stable_sort(rooms.begin(), rooms.end(), [&order](const auto& a, const auto& b) {
      auto rank = [&order](const std::string& id) {
        auto it = std::find(order.begin(), order.end(), id);
        return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
      };
      return rank(a.first) < rank(b.first);
    });
    json::array channels;
    for (auto& [id, record] : rooms) channels.push_back(std::move(record));
    json::object s;
    s["id"] = q.column_text(0);
    s["name"] = q.column_text(2);
    s["display_order"] = q.column_int(3);
    s["is_collapsed"] = q.column_int(4) != 0;
    s["is_system"] = true;
    s["system_key"] = key;
    s["channels"] = std::move(channels);
    sections.push_back(std::move(s));
  }
  json::object out;
  out["success"] = true;
  out["workspace_type"] = workspace.type;
  out["sections"] = std::move(sections);
  return out;
}

bool ChannelLayouts::update_section(std::string_view user_id, std::string_view workspace_id,
                                    std::string_view section_id, const SectionChange& change) {
  ensure_sections(user_id, workspace_id);
  Database& db = rooms_.services().db;
  Statement find(db,
                 "SELECT 1 FROM layout_sections WHERE id = ? AND user_id = ? AND workspace_id = ?");
  find.bind_all(section_id, user_id, workspace_id);
  if (!find.step()) return false;
  Transaction tx(db);
  if (change.name) {
    Statement(db, "UPDATE layout_sections SET name = ? WHERE id = ?")
        .bind_all(*change.name, section_id)
        .run();
  }
  if (change.display_order) {
    Statement(db, "UPDATE layout_sections SET display_order = ? WHERE id = ?")
        .bind_all(*change.display_order, section_id)
        .run();
  }
  if (change.is_collapsed) {
    Statement(db, "UPDATE layout_sections SET is_collapsed = ? WHERE id = ?")
        .bind_all(*change.is_collapsed, section_id)
        .run();
  }
  if (change.room_order) {
    json::array ids;
    for (const auto& id : *change.room_order) ids.emplace_back(id);
    Statement(db, "UPDATE layout_sections SET room_order = ? WHERE id = ?")
        .bind_all(json::serialize(ids), section_id)
        .run();
  }
  tx.commit();
  return true;
}

void ChannelLayouts::set_preference(std::string_view user_id, std::string_view room_id,
                                    const std::optional<std::string>& section) {
  Database& db = rooms_.services().db;
  if (section) {
    Statement(db,
              "INSERT INTO layout_preferences(user_id, room_id, section) VALUES(?, ?, ?)"
              " ON CONFLICT(user_id, room_id) DO UPDATE SET section = excluded.section")
        .bind_all(user_id, room_id, *section)
        .run();
  } else {
    Statement(db, "DELETE FROM layout_preferences WHERE user_id = ? AND room_id = ?")
        .bind_all(user_id, room_id)
        .run();
  }
}

json::object ChannelLayouts::page(ListKind kind, std::string_view user_id,
                                  std::string_view workspace_id, std::string_view filter,
                                  const std::optional<std::string>& cursor, std::size_t limit) {
  std::optional<Position> from;
  if (cursor && !cursor->empty()) from = decode_cursor(*cursor);
  const ListFilter keep = list_filter(kind, filter);
  auto text = [](std::optional<std::string_view> v) {
    return v ? std::optional<std::string>(*v) : std::optional<std::string>();
  };

  struct Row {
    std::string id;
    std::string updated_at;
  };
  std::vector<Row> rows;
  // Only the page's rooms carry a preference that matters here.
  std::map<std::string, std::string, std::less<>> prefs;
  {
    Statement q(rooms_.services().db, kPageQuery);
    q.bind_all(user_id, workspace_id, kind == ListKind::dms,
               from ? std::optional(from->updated_at) : std::nullopt,
               from ? std::optional(from->id) : std::nullopt, text(keep.preference),
               keep.skip_archived, text(keep.natural), static_cast<int64_t>(limit) + 1);
    while (q.step()) {
      rows.push_back({q.column_text(0), q.column_text(1)});
      if (auto section = q.column_optional_text(2)) prefs.emplace(rows.back().id, *section);
    }
  }

  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
    auto room = rooms_.store().find(rows[i].id);
    auto f = room ? file(*room, user_id, prefs) : std::nullopt;
    if (f) items.push_back(std::move(f->record));
  }
  std::optional<std::string> next;
  // One more room exists: the page ends at the last one it holds.
  if (rows.size() > limit) next = encode_cursor(rows[limit - 1].updated_at, rows[limit - 1].id);
  json::object out;
  out["success"] = true;
  out[kind == ListKind::dms ? "dms" : "channels"] = std::move(items);
  out["next_cursor"] = next ? json::value(*next) : json::value();
  return out;
}

}  // namespace nimbrel::service::rooms
