/*
 * Keeps message reactions in the "message_reactions" table, one row per message, emoji and user,
 * and reads them back as per-emoji maps of counts and user lists. Each method runs one SQL
 * statement on the shared Database. add and remove learn whether a row changed by reading
 * db_.changes() right after running, so nothing may run on the database between the two. map is
 * maps called for a single id, so both return the same order.
 */
#include "modules/messages/reaction_store.h"

#include <map>
#include <vector>

namespace nimbrel::service::messages {

ReactionStore::ReactionStore(Database& db) : db_(db) {}

bool ReactionStore::add(std::string_view message_id, std::string_view emoji,
                        std::string_view user_id, std::string_view at) {
  Statement q(db_,
              "INSERT OR IGNORE INTO message_reactions (message_id, emoji, user_id, created_at)"
              " VALUES (?, ?, ?, ?)");
  q.bind_all(message_id, emoji, user_id, at);
  q.run();
  // INSERT OR IGNORE leaves changes() at 0 when the row is skipped, so a repeated press returns
  // false and adds no one twice.
  return db_.changes() > 0;
}

bool ReactionStore::remove(std::string_view message_id, std::string_view emoji,
                           std::string_view user_id) {
  Statement q(db_,
              "DELETE FROM message_reactions WHERE message_id = ? AND emoji = ? AND user_id = ?");
  q.bind_all(message_id, emoji, user_id);
  q.run();
  return db_.changes() > 0;
}

int64_t ReactionStore::distinct_emojis(std::string_view message_id) {
  Statement q(db_, "SELECT COUNT(DISTINCT emoji) FROM message_reactions WHERE message_id = ?");
  q.bind_all(message_id);
  // COUNT always yields one row; the 0 only covers a step that yields none.
  return q.step() ? q.column_int(0) : 0;
}

bool ReactionStore::has_emoji(std::string_view message_id, std::string_view emoji) {
  Statement q(db_, "SELECT 1 FROM message_reactions WHERE message_id = ? AND emoji = ? LIMIT 1");
  q.bind_all(message_id, emoji);
  return q.step();
}

json::object ReactionStore::map(std::string_view message_id) {
  auto all = maps({std::string(message_id)});
  auto it = all.find(message_id);
  return it == all.end() ? json::object{} : std::move(it->second);
}

std::map<std::string, json::object, std::less<>> ReactionStore::maps(
    const std::vector<std::string>& message_ids) {
  std::map<std::string, json::object, std::less<>> out;
  if (message_ids.empty()) return out;
  json::array ids;
  for (const auto& id : message_ids) ids.emplace_back(id);
  // Within each message, emojis with more reactions come first, ties go to the emoji whose first
  // row has the lower seq, and users appear in seq order.
  Statement q(db_,
              "SELECT message_id, emoji, user_id FROM message_reactions"
              " WHERE message_id IN (SELECT value FROM json_each(?))"
              " ORDER BY message_id, (SELECT COUNT(*) FROM message_reactions c WHERE c.message_id ="
              " message_reactions.message_id AND c.emoji = message_reactions.emoji) DESC,"
              " (SELECT MIN(seq) FROM message_reactions f WHERE f.message_id ="
              " message_reactions.message_id AND f.emoji = message_reactions.emoji), seq");
  q.bind_all(json::serialize(ids));
  while (q.step()) {
    json::object& reactions = out[q.column_text(0)];
    json::value& entry = reactions[q.column_text(1)];
    // The first user seen for an emoji creates its entry; count is then reset to the users list's
    // size after every append, so 👍 from A and B gives {count 2, users [A, B]}.
    if (!entry.is_object()) entry = json::object{{"count", 0}, {"users", json::array{}}};
    auto& o = entry.as_object();
    o["users"].as_array().emplace_back(q.column_text(2));
    o["count"] = static_cast<int64_t>(o["users"].as_array().size());
  }
  return out;
}

void ReactionStore::remove_all(std::string_view message_id) {
  Statement q(db_, "DELETE FROM message_reactions WHERE message_id = ?");
  q.bind_all(message_id);
  q.run();
}

bool is_valid_emoji(std::string_view text) {
  // For example "👍" passes through its non-ASCII bytes, ":+1:" passes as a colon-wrapped name, and
  // "ok", "::" and "a b" are refused.
  if (text.empty() || text.size() > kMaxEmojiBytes) return false;
  bool non_ascii = false;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == ' ') return false;
    if (c >= 0x80) non_ascii = true;
  }
  // Short names like ":+1:" are taken too; plain words are not emojis.
  return non_ascii || (text.size() >= 3 && text.front() == ':' && text.back() == ':');
}

}  // namespace nimbrel::service::messages
