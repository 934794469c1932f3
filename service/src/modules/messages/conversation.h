#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "modules/messages/message_store.h"
#include "modules/messages/reaction_store.h"
#include "modules/realtime/hub.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::messages {

// What the chat commands, the history routes and the agent share: the message store, the wire
// form of message records, and publishing on a room's chat stream. I/O thread only.
class Conversation {
 public:
  Conversation(Services& services, rooms::RoomDirectory& rooms, realtime::Hub& hub);

  Services& services() { return services_; }
  rooms::RoomDirectory& rooms() { return rooms_; }
  realtime::Hub& hub() { return hub_; }
  MessageStore& store() { return store_; }
  ReactionStore& reactions() { return reactions_; }

  std::string next_id();
  std::string now_iso() const;

  // The message record of history pages and "new_message". A deleted message keeps its place
  // with `is_deleted` and no content.
  json::object record_json(const Message& message);
  // The records of a page of one room: the reactions and reply summaries of all of them are read
  // in one query each, so a page costs the same few queries whatever its length.
  json::array records_json(std::string_view room_id, const std::vector<Message>& messages);
  json::object reply_metadata_json(const ReplySummary& summary) const;

  // Sends one chat event to every subscriber of the room (but `except`).
  void publish(std::string_view room_id, const json::object& data,
               const realtime::Subscriber* except = nullptr);
  // Sends one chat event to one socket.
  static void tell(realtime::Subscriber& socket, std::string_view room_id,
                   const json::object& data);
  // Sends one chat event to every socket of a person.
  void tell_user(std::string_view user_id, std::string_view room_id, const json::object& data);

  // Stores a new message (its id and time are given here), tells the room ("new_message", then
  // the thread's "reply_metadata_update" for a reply) and records it as the room's last message.
  Message post(Message draft);
  // Marks a message deleted and tells the room; a reply also updates its thread's summary.
  void remove(const Message& message);
  // A deletion asked for by a person: a thread root with live replies by people stays in place as
  // deleted; otherwise the message goes, a root with its remaining (agent) replies. Reactions and
  // bookmarks of what went are dropped. Tells the room about every message that went.
  void delete_message(const Message& message);
  void publish_reply_metadata(std::string_view room_id, std::string_view root_id);

 private:
  const UserRecord* user(const std::string& id);
  // `summary` only for a room-level message with live replies.
  json::object build_record(const Message& message, json::object reactions,
                            const ReplySummary* summary);

  Services& services_;
  rooms::RoomDirectory& rooms_;
  realtime::Hub& hub_;
  MessageStore store_;
  ReactionStore reactions_;
  // Authors of records, looked up once per process; names change rarely and only show in
  // records as a fallback for the client's own member list.
  std::map<std::string, std::optional<UserRecord>, std::less<>> users_;
};

std::string preview_of(const json::array& content, std::size_t max_chars = 200);

}  // namespace nimbrel::service::messages
