#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/database.h"
#include "core/net.h"
#include "core/services.h"

namespace nimbrel::service::notifications {

// The wire values of the notification types.
inline constexpr std::string_view kWorkspaceInvitation = "WORKSPACE_INVITATION";
inline constexpr std::string_view kMention = "MENTION";
inline constexpr std::string_view kNewMessage = "NEW_MESSAGE";
inline constexpr std::string_view kAddedToChannel = "ADDED_TO_CHANNEL";
inline constexpr std::string_view kThreadReply = "THREAD_REPLY";
inline constexpr std::string_view kReaction = "REACTION";
inline constexpr std::string_view kJobCompleted = "JOB_COMPLETED";
inline constexpr std::string_view kJobFailed = "JOB_FAILED";

bool is_notification_type(std::string_view type);

// One page of a feed, newest first.
struct FeedQuery {
  std::vector<std::string> types;  // empty: every type
  std::optional<bool> is_read;
  int64_t offset = 0;
  int64_t limit = 20;
};

struct FeedPage {
  json::array notifications;
  std::optional<int64_t> next_offset;
};

// The per-user feed: table "notifications". Records go out in their wire form (snake_case).
class NotificationStore {
 public:
  NotificationStore(Database& db, Clock& clock);

  // Stores the draft with the given title and body and answers its wire record. `at` is now
  // unless given (data sets backdate theirs).
  json::object insert(const NotificationDraft& draft, std::string_view title,
                      std::string_view message, std::optional<TimePoint> at = std::nullopt);
  FeedPage page(std::string_view user_id, const FeedQuery& query);
  // False when the user has no such notification.
  bool mark_read(std::string_view user_id, std::string_view id);
  // Every unread one, or only those about one room.
  int64_t mark_all_read(std::string_view user_id, const std::optional<std::string>& room_id);
  bool remove(std::string_view user_id, std::string_view id);
  int64_t remove_read(std::string_view user_id, const std::optional<std::string>& workspace_id);

  // The unread-count answer: unread notifications, and unread messages by the read markers.
  json::object unread_summary(std::string_view user_id);

 private:
  Database& db_;
  Clock& clock_;
};

}  // namespace nimbrel::service::notifications
