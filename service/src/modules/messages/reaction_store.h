#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/net.h"

namespace nimbrel::service::messages {

// Longest emoji text accepted (bytes): sequences with skin tones and joiners stay well below.
inline constexpr std::size_t kMaxEmojiBytes = 64;
// Distinct emojis one message may carry; adding a further one is refused.
inline constexpr int64_t kMaxDistinctEmojis = 50;

// Reactions as a set per (message, emoji, user): table "message_reactions". Adding twice or
// removing what is not there changes nothing, so quick repeated presses never count a person twice.
class ReactionStore {
 public:
  explicit ReactionStore(Database& db);

  // True when the set changed.
  bool add(std::string_view message_id, std::string_view emoji, std::string_view user_id,
           std::string_view at);
  bool remove(std::string_view message_id, std::string_view emoji, std::string_view user_id);
  int64_t distinct_emojis(std::string_view message_id);
  bool has_emoji(std::string_view message_id, std::string_view emoji);
  // emoji → {count, users}, the largest count first (ties by the first reaction's time).
  json::object map(std::string_view message_id);
  // The maps of many messages in one query (a history page's), keyed by message id; a message
  // without reactions has no entry.
  std::map<std::string, json::object, std::less<>> maps(
      const std::vector<std::string>& message_ids);
  void remove_all(std::string_view message_id);

 private:
  Database& db_;
};

// Whether the text is one non-empty emoji-like token within the length limit: no spaces or
// control characters, and not plain ASCII letters or digits.
bool is_valid_emoji(std::string_view text);

}  // namespace nimbrel::service::messages
