#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/database.h"
#include "core/ids.h"
#include "core/net.h"

namespace nimbrel::service::messages {

// The agent's fixed user id; agent messages carry no user fields of their own.
inline constexpr std::string_view kAgentUserId = "00000000-0000-0000-0000-000000000001";

inline constexpr std::string_view kRoleUser = "user";
inline constexpr std::string_view kRoleAssistant = "assistant";

struct Message {
  std::string id;
  std::string room_id;
  std::string role;
  std::optional<std::string> user_id;  // absent on agent messages
  json::array content;
  std::optional<std::string> thread_root_id;         // absent on room-level messages
  std::optional<std::string> triggering_message_id;  // agent messages: what they answer
  std::optional<std::string> original_message_id;    // user messages: the client's id
  bool is_broadcast = false;
  std::optional<std::string> thread_root_preview;
  std::optional<json::object> grounding_metadata;
  std::string created_at;
  std::optional<std::string> edited_at;
  std::optional<std::string> deleted_at;
  std::optional<std::string> question_answer;  // the answer given to an agent question
};

// Which messages a page is taken from.
struct HistoryScope {
  std::string room_id;
  // A thread's replies; otherwise the room's own history.
  std::optional<std::string> thread_root_id;
  // Room history with replies shown in threads: room-level messages, broadcast replies and
  // the agent's answers to room-level messages only.
  bool replies_view = false;
  bool include_deleted = false;
};

enum class Direction { before, after, around };

struct Page {
  std::vector<Message> messages;  // ascending ids
  std::optional<std::string> next_before;
  std::optional<std::string> next_after;
};

struct ReplySummary {
  int64_t total_reply_count = 0;
  std::vector<std::string> first_participant_ids;
  int64_t unique_participant_count = 0;
  std::optional<std::string> last_activity_at;
};

// Messages of every room: table "messages", indexed by (room, id) and (room, thread root, id).
// Deleted messages keep their row (deleted_at) so a thread's root can stay in place.
class MessageStore {
 public:
  MessageStore(Database& db, Clock& clock);

  void insert(const Message& message);
  std::optional<Message> find(std::string_view room_id, std::string_view id);
  std::optional<Message> find_by_original(std::string_view room_id, std::string_view user_id,
                                          std::string_view original_message_id);
  // Live (not deleted) agent answers to one message.
  std::vector<Message> answers_to(std::string_view room_id, std::string_view triggering_id);
  void mark_deleted(std::string_view id);
  // Replaces the content of an edited message.
  void set_content(std::string_view id, const json::array& content, std::string_view edited_at);
  // Ids of the live replies of a thread root.
  std::vector<std::string> live_reply_ids(std::string_view room_id, std::string_view root_id);
  void set_question_answer(std::string_view id, std::string_view answer);
  // The highest id ever stored, for seeding the id generator after a restart.
  std::optional<std::string> highest_id();

  Page page(const HistoryScope& scope, Direction direction,
            const std::optional<std::string>& anchor, int64_t limit);
  ReplySummary reply_summary(std::string_view room_id, std::string_view root_id);
  // The summaries of many roots of one room in one query (a history page's), keyed by root id;
  // a root without live replies has no entry.
  std::map<std::string, ReplySummary, std::less<>> reply_summaries(
      std::string_view room_id, const std::vector<std::string>& root_ids);
  // Whether a live message by a person replies to the root (a deleted root with such replies
  // stays in its history).
  bool has_human_replies(std::string_view room_id, std::string_view root_id);
  // The person's reply read marker of a thread, if any.
  std::optional<std::string> reply_read_marker(std::string_view room_id, std::string_view root_id,
                                               std::string_view user_id);

 private:
  Database& db_;
  Clock& clock_;
};

// The content part of a file attached by its path: a plain reference until the file is described.
json::object file_reference(std::string_view path);

// The text of a message's text parts, joined; what previews and the agent read.
std::string plain_text(const json::array& content);

}  // namespace nimbrel::service::messages
