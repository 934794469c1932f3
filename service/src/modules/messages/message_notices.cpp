/*
 * Spreads a stored message to the room. Each member gets a last-message event. Then the people
 * named in mention links, the thread's root author and first repliers, and in a direct message the
 * other members, get notifications. One send helper filters every notification: the recipient must
 * be a room member who has not been told yet, and the author counts as told from the start. So
 * each person gets at most one notification, of the first kind that reaches them.
 */
#include "modules/messages/message_notices.h"

#include <algorithm>
#include <set>

#include "core/ids.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::messages {

namespace {

// Length of a textual UUID with hyphens, the only id form a mention link is read with.
constexpr std::size_t kUuidLength = 36;

NotificationDraft draft_for(const rooms::Room& room, const std::string& sender,
                            std::string_view type) {
  NotificationDraft d;
  d.type = type;
  d.workspace_id = room.workspace_id;
  d.entity_id = room.id;
  d.entity_type = "channel";
  d.actor_id = sender;
  return d;
}

}  // namespace

std::vector<std::string> mentioned_user_ids(std::string_view text) {
  std::vector<std::string> ids;
  std::size_t at = 0;
  while ((at = text.find("](", at)) != std::string_view::npos) {
    at += 2;
    // The id must be followed by ')' inside the text: for "[@A](" plus a 36-character id plus ")",
    // text[at + 36] is that ')'. Otherwise the search resumes just past the "](" it found.
    if (at + kUuidLength >= text.size() || text[at + kUuidLength] != ')') continue;
    std::string id(text.substr(at, kUuidLength));
    if (is_uuid(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

void announce_message(Conversation& conversation, const Message& m, const std::string& sender_id) {
  Services& services = conversation.services();
  auto room = conversation.rooms().find(m.room_id);
  if (!room) return;
  std::vector<std::string> members = conversation.rooms().store().member_ids(room->id);
  const std::string preview = preview_of(m.content);

  json::object last{{"channel_id", room->id},
                    {"workspace_id", room->workspace_id},
                    {"last_message_preview", preview},
                    {"last_message_sender_id", sender_id}};
  for (const auto& member : members) {
    services.publish_user_event(member, "channel_last_message_updated", last);
  }

  // The agent's answers reach people through the room itself; only people's messages notify.
  if (m.role != kRoleUser || !m.user_id) return;
  const std::string& author = *m.user_id;
  auto author_record = services.users.find_by_id(author);
  // An unknown author yields an empty name in the metadata.
  const std::string author_name = author_record ? author_record->name : "";
  std::set<std::string> in_room(members.begin(), members.end());
  std::set<std::string> told{author};

  auto base_meta = [&](std::string_view name_key, std::string_view id_key) {
    json::object meta{{name_key, author_name},
                      {id_key, author},
                      {"channel_name", room->is_dm() ? author_name : room->name},
                      {"message_id", m.id},
                      {"preview", preview}};
    if (m.thread_root_id) meta["thread_root_id"] = *m.thread_root_id;
    return meta;
  };
  auto send = [&](const std::string& user, std::string_view type, json::object meta) {
    if (!in_room.contains(user) || !told.insert(user).second) return;
    NotificationDraft d = draft_for(*room, sender_id, type);
    d.user_id = user;
    d.meta = std::move(meta);
    services.notify(std::move(d));
  };

  // Mentions go first, so a mentioned person in the thread is told by MENTION rather than
  // THREAD_REPLY.
  for (const auto& id : mentioned_user_ids(plain_text(m.content))) {
    send(id, "MENTION", base_meta("mentioner_name", "mentioner_id"));
  }
  if (m.thread_root_id) {
    json::object meta = base_meta("sender_name", "sender_id");
    if (m.thread_root_preview) meta["thread_root_preview"] = *m.thread_root_preview;
    if (auto root = conversation.store().find(room->id, *m.thread_root_id); root && root->user_id) {
      send(*root->user_id, "THREAD_REPLY", meta);
    }
    ReplySummary summary = conversation.store().reply_summary(room->id, *m.thread_root_id);
    // A root author who also replied appears here again, and the told set skips them.
    for (const auto& id : summary.first_participant_ids) send(id, "THREAD_REPLY", meta);
  }
  if (room->is_dm()) {
    for (const auto& member : members) {
      send(member, "NEW_MESSAGE", base_meta("sender_name", "sender_id"));
    }
  }
}

}  // namespace nimbrel::service::messages
