/*
 * Reads and writes the messages table and builds the paged views of room and thread history. Every
 * read selects the columns in kColumns and turns the row into a Message with read_row, so the two
 * must keep the same order. A page query is put together from a scope filter, the deleted filter
 * and a range clause, all written against the same six numbered parameters, so page can bind them
 * once. Deletion only stamps deleted_at; reply counts, live reply lists and the human-reply check
 * skip stamped rows.
 */
#include "modules/messages/message_store.h"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace nimbrel::service::messages {

namespace {

// Ends with a space so a WHERE clause can follow directly.
constexpr const char* kColumns =
    "SELECT m.id, m.room_id, m.role, m.user_id, m.content, m.thread_root_id,"
    " m.triggering_message_id, m.original_message_id, m.is_broadcast, m.thread_root_preview,"
    " m.grounding_metadata, m.created_at, m.edited_at, m.deleted_at, m.question_answer"
    " FROM messages m ";

// Joins constant pieces of SQL (appending in place: GCC 12 at -O3 warns falsely on chains of
// string operator+).
std::string sql(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto part : parts) out.append(part);
  return out;
}

// Content that parses to anything but an array leaves content empty; grounding metadata that is
// not an object stays unset.
Message read_row(const Statement& q) {
  Message m;
  m.id = q.column_text(0);
  m.room_id = q.column_text(1);
  m.role = q.column_text(2);
  m.user_id = q.column_optional_text(3);
  json::value content = json::parse(q.column_text(4));
  if (content.is_array()) m.content = std::move(content.as_array());
  m.thread_root_id = q.column_optional_text(5);
  m.triggering_message_id = q.column_optional_text(6);
  m.original_message_id = q.column_optional_text(7);
  // is_broadcast is stored as an integer; any nonzero value reads as true.
  m.is_broadcast = q.column_int(8) != 0;
  m.thread_root_preview = q.column_optional_text(9);
  if (auto g = q.column_optional_text(10)) {
    json::value v = json::parse(*g);
    if (v.is_object()) m.grounding_metadata = std::move(v.as_object());
  }
  m.created_at = q.column_text(11);
  m.edited_at = q.column_optional_text(12);
  m.deleted_at = q.column_optional_text(13);
  m.question_answer = q.column_optional_text(14);
  return m;
}

// The scope's filter. ?1 room, ?2 thread root (null for the room), ?3 replies view, ?4 include
// deleted. A deleted root with live replies by people stays, shown as deleted.
constexpr const char* kRoomScope =
    "WHERE m.room_id = ?1 AND ?2 IS NULL AND (?3 = 0 OR m.thread_root_id IS NULL"
    " OR m.is_broadcast = 1 OR (m.role = 'assistant' AND m.triggering_message_id ="
    " m.thread_root_id))";
// ?3 = ?3 is true for any bound flag; it keeps ?3 in the statement so the same binds fit both
// scopes, as ?2 IS NULL does in the room scope.
constexpr const char* kThreadScope = "WHERE m.room_id = ?1 AND m.thread_root_id = ?2 AND ?3 = ?3";
constexpr const char* kDeletedFilter =
    " AND (m.deleted_at IS NULL OR ?4 = 1 OR EXISTS (SELECT 1 FROM messages r"
    " WHERE r.room_id = m.room_id AND r.thread_root_id = m.id AND r.role = 'user'"
    " AND r.deleted_at IS NULL))";

enum class Range { older, newer, newer_or_same, all_newest_first, all_oldest_first };

// Older rows are read newest first so LIMIT keeps the rows nearest the anchor, and page reverses
// them back to ascending order. The all_ variants take no anchor; ?5 IS NULL only keeps the
// parameter in use.
std::string_view range_sql(Range range) {
  switch (range) {
    case Range::older:
      return " AND m.id < ?5 ORDER BY m.id DESC LIMIT ?6";
    case Range::newer:
      return " AND m.id > ?5 ORDER BY m.id ASC LIMIT ?6";
    case Range::newer_or_same:
      return " AND m.id >= ?5 ORDER BY m.id ASC LIMIT ?6";
    case Range::all_newest_first:
      return " AND ?5 IS NULL ORDER BY m.id DESC LIMIT ?6";
    case Range::all_oldest_first:
      return " AND ?5 IS NULL ORDER BY m.id ASC LIMIT ?6";
  }
  return {};
}

}  // namespace

MessageStore::MessageStore(Database& db, Clock& clock) : db_(db), clock_(clock) {}

void MessageStore::insert(const Message& m) {
  Statement q(db_,
              "INSERT INTO messages (id, room_id, role, user_id, content, thread_root_id,"
              " triggering_message_id, original_message_id, is_broadcast, thread_root_preview,"
              " grounding_metadata, created_at, edited_at, deleted_at, question_answer)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Optional fields bind as NULL when absent; grounding metadata is serialized only when present.
  q.bind_all(m.id, m.room_id, m.role, m.user_id, json::serialize(m.content), m.thread_root_id,
             m.triggering_message_id, m.original_message_id, m.is_broadcast,
             m.thread_root_preview,
             m.grounding_metadata ? std::optional<std::string>(json::serialize(*m.grounding_metadata))
                                  : std::nullopt,
             m.created_at, m.edited_at, m.deleted_at, m.question_answer);
  q.run();
}

std::optional<Message> MessageStore::find(std::string_view room_id, std::string_view id) {
  Statement q(db_, sql({kColumns, "WHERE m.room_id = ? AND m.id = ?"}));
  q.bind_all(room_id, id);
  // Both room and id must match, so an id from another room is not found.
  if (!q.step()) return std::nullopt;
  return read_row(q);
}

std::optional<Message> MessageStore::find_by_original(std::string_view room_id,
                                                      std::string_view user_id,
                                                      std::string_view original_message_id) {
  Statement q(db_, sql({kColumns,
                        "WHERE m.room_id = ? AND m.user_id = ? AND m.original_message_id = ?"}));
  q.bind_all(room_id, user_id, original_message_id);
  if (!q.step()) return std::nullopt;
  return read_row(q);
}

std::vector<Message> MessageStore::answers_to(std::string_view room_id,
                                              std::string_view triggering_id) {
  Statement q(db_, sql({kColumns,
                        "WHERE m.room_id = ? AND m.triggering_message_id = ? AND m.role ="
                        " 'assistant' AND m.deleted_at IS NULL ORDER BY m.id"}));
  // Ordered by id, so answers come oldest first.
  q.bind_all(room_id, triggering_id);
  std::vector<Message> out;
  while (q.step()) out.push_back(read_row(q));
  return out;
}

void MessageStore::mark_deleted(std::string_view id) {
  // The deleted_at IS NULL condition keeps the first deletion time; deleting again changes
  // nothing.
  Statement(db_, "UPDATE messages SET deleted_at = ? WHERE id = ? AND deleted_at IS NULL")
      .bind_all(iso8601(clock_.now()), id)
      .run();
}

void MessageStore::set_content(std::string_view id, const json::array& content,
                               std::string_view edited_at) {
  Statement(db_, "UPDATE messages SET content = ?, edited_at = ? WHERE id = ?")
      .bind_all(json::serialize(content), edited_at, id)
      .run();
}

std::vector<std::string> MessageStore::live_reply_ids(std::string_view room_id,
                                                      std::string_view root_id) {
  Statement q(db_,
              "SELECT id FROM messages WHERE room_id = ? AND thread_root_id = ? AND deleted_at IS"
              " NULL ORDER BY id");
  q.bind_all(room_id, root_id);
  std::vector<std::string> ids;
  while (q.step()) ids.push_back(q.column_text(0));
  return ids;
}

void MessageStore::set_question_answer(std::string_view id, std::string_view answer) {
  Statement(db_, "UPDATE messages SET question_answer = ? WHERE id = ?").bind_all(answer, id).run();
}

std::optional<std::string> MessageStore::highest_id() {
  // MAX over an empty table still yields one row, holding NULL, which comes back as nullopt.
  Statement q(db_, "SELECT MAX(id) FROM messages");
  if (!q.step()) return std::nullopt;
  return q.column_optional_text(0);
}

Page MessageStore::page(const HistoryScope& scope, Direction direction,
                        const std::optional<std::string>& anchor, int64_t limit) {
  // Runs one ranged query in the given scope; also used below with a limit of 1 to probe whether
  // more rows lie beyond either end.
  auto fetch = [&](Range range, const std::optional<std::string>& bound, int64_t n) {
    Statement q(db_, sql({kColumns, scope.thread_root_id ? kThreadScope : kRoomScope,
                          kDeletedFilter, range_sql(range)}));
    q.bind(1, scope.room_id);
    q.bind(2, scope.thread_root_id);
    q.bind(3, scope.replies_view);
    q.bind(4, scope.include_deleted);
    q.bind(5, bound);
    q.bind(6, n);
    std::vector<Message> rows;
    while (q.step()) rows.push_back(read_row(q));
    return rows;
  };

  Page page;
  auto& list = page.messages;
  switch (direction) {
    case Direction::before:
      list = anchor ? fetch(Range::older, anchor, limit)
                    : fetch(Range::all_newest_first, std::nullopt, limit);
      std::reverse(list.begin(), list.end());
      break;
    case Direction::after:
      list = anchor ? fetch(Range::newer, anchor, limit)
                    : fetch(Range::all_oldest_first, std::nullopt, limit);
      break;
    case Direction::around: {
      // Without an anchor, around falls back to the newest page.
      if (!anchor) return this->page(scope, Direction::before, std::nullopt, limit);
      // The anchor and what follows take the larger half; either side fills up what the other
      // leaves unused near an end of the history.
      const int64_t newer_share = limit - limit / 2;
      auto newer = fetch(Range::newer_or_same, anchor, newer_share);
      auto older = fetch(Range::older, anchor, limit - static_cast<int64_t>(newer.size()));
      if (static_cast<int64_t>(newer.size()) == newer_share &&
          static_cast<int64_t>(older.size() + newer.size()) < limit) {
        newer = fetch(Range::newer_or_same, anchor, limit - static_cast<int64_t>(older.size()));
      }
      // Older rows arrive newest first; reversing them makes the joined list ascending.
      std::reverse(older.begin(), older.end());
      list = std::move(older);
      list.insert(list.end(), std::make_move_iterator(newer.begin()),
                  std::make_move_iterator(newer.end()));
      break;
    }
  }
  // A cursor is set only when a one-row probe finds a message beyond that end, so an empty page
  // has neither.
  if (!list.empty()) {
    if (!fetch(Range::older, list.front().id, 1).empty()) page.next_before = list.front().id;
    if (!fetch(Range::newer, list.back().id, 1).empty()) page.next_after = list.back().id;
  }
  return page;
}

ReplySummary MessageStore::reply_summary(std::string_view room_id, std::string_view root_id) {
  auto summaries = reply_summaries(room_id, {std::string(root_id)});
  auto it = summaries.find(root_id);
  // A root with no live replies has no entry and gets zero counts and no participants.
  return it == summaries.end() ? ReplySummary{} : std::move(it->second);
}

std::map<std::string, ReplySummary, std::less<>> MessageStore::reply_summaries(
    std::string_view room_id, const std::vector<std::string>& root_ids) {
  std::map<std::string, ReplySummary, std::less<>> out;
  if (root_ids.empty()) return out;
  // The root ids travel as one JSON array parameter, which json_each expands into the IN list.
  json::array ids;
  for (const auto& id : root_ids) ids.emplace_back(id);
  Statement q(db_,
              "SELECT thread_root_id, role, user_id, created_at FROM messages WHERE room_id = ?"
              " AND thread_root_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL"
              " ORDER BY thread_root_id, id");
  q.bind_all(room_id, json::serialize(ids));
  // Rows come grouped by root, each root's replies oldest first.
  std::string current;
  ReplySummary* s = nullptr;
  std::set<std::string> seen;
  while (q.step()) {
    std::string root = q.column_text(0);
    // A new root starts a fresh summary and participant set; the pointer into the map stays valid
    // while later roots are inserted, since map nodes do not move.
    if (!s || root != current) {
      current = root;
      s = &out[std::move(root)];
      seen.clear();
    }
    ++s->total_reply_count;
    // Every agent reply counts as the single agent participant, whatever row it comes from.
    std::string author =
        q.column_text(1) == kRoleAssistant ? std::string(kAgentUserId) : q.column_text(2);
    if (seen.insert(author).second) {
      ++s->unique_participant_count;
      // Enough faces for a reply summary.
      if (s->first_participant_ids.size() < 5) s->first_participant_ids.push_back(author);
    }
    // Rows go up by id, so the value left at the end is the newest reply's time.
    s->last_activity_at = q.column_text(3);
  }
  return out;
}

bool MessageStore::has_human_replies(std::string_view room_id, std::string_view root_id) {
  Statement q(db_,
              "SELECT 1 FROM messages WHERE room_id = ? AND thread_root_id = ? AND role = 'user'"
              " AND deleted_at IS NULL LIMIT 1");
  q.bind_all(room_id, root_id);
  return q.step();
}

std::optional<std::string> MessageStore::reply_read_marker(std::string_view room_id,
                                                           std::string_view root_id,
                                                           std::string_view user_id) {
  Statement q(db_,
              "SELECT last_read_message_id FROM reply_read_markers WHERE room_id = ? AND"
              " reply_root_id = ? AND user_id = ?");
  q.bind_all(room_id, root_id, user_id);
  if (!q.step()) return std::nullopt;
  return q.column_optional_text(0);
}

// Non-object parts, and parts without type "text" and a string text, are skipped; text parts "Hi"
// and "there" give "Hi\nthere".
std::string plain_text(const json::array& content) {
  std::string out;
  for (const auto& part : content) {
    if (!part.is_object()) continue;
    const auto& o = part.as_object();
    const auto* type = o.if_contains("type");
    const auto* text = o.if_contains("text");
    if (type && *type == "text" && text && text->is_string()) {
      if (!out.empty()) out += "\n";
      out += text->as_string();
    }
  }
  return out;
}

json::object file_reference(std::string_view path) {
  // "docs/a.pdf" gives the name "a.pdf"; a path without a slash is its own name, and a path ending
  // in a slash gives an empty name.
  std::size_t slash = path.find_last_of('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return json::object{{"type", "file"},
                      {"attachment_id", path},
                      {"storage_path", path},
                      {"file_name", std::move(name)},
                      {"mime_type", "application/octet-stream"}};
}

}  // namespace nimbrel::service::messages
