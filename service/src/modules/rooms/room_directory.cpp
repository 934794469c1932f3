/*
 * Implements RoomDirectory: access checks that combine room membership with workspace membership,
 * the JSON shapes of rooms and members, and the writes other modules use. Each write that opens a
 * transaction commits it before running its hooks, so a hook that throws is logged and cannot undo
 * the stored change. Chat commands live in a name-keyed map that handlers look up per message.
 */
#include "modules/rooms/room_directory.h"

#include <stdexcept>

#include "core/services.h"
#include "modules/rooms/room_roles.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::rooms {

namespace {

json::value optional_json(const std::optional<std::string>& text) {
  return text ? json::value(*text) : json::value();
}

// The section a room belongs to by nature.
std::string_view natural_section(const Room& room, int64_t member_count, bool external) {
  switch (room.kind) {
    case RoomKind::channel:
      return "channels";
    case RoomKind::direct_message:
      return external ? "external_dms" : "dms";
    case RoomKind::thread:
      if (member_count <= 1) return "private_threads";
      return external ? "external_threads" : "shared_threads";
    case RoomKind::live:
      return "";
  }
  // Reached only for a kind value outside the enumerators; the empty result leaves the key out.
  return "";
}

std::string_view channel_type(const Room& room, int64_t member_count) {
  switch (room.kind) {
    case RoomKind::channel:
      return "PUBLIC_CHANNEL";
    case RoomKind::thread:
      return "AI_THREAD";
    case RoomKind::direct_message:
      // A direct message with 3 members is "GROUP_DM", with 2 it is "DM".
      return member_count > 2 ? "GROUP_DM" : "DM";
    case RoomKind::live:
      return "";
  }
  return "";
}

}  // namespace

bool is_model(std::string_view text) {
  return text == "nimbrelagent-pro" || text == "nimbrelagent-lite" || text == "nimbrelagent-max";
}

std::string chat_stream_key(std::string_view room_id) {
  return "channel:" + std::string(room_id) + "::chat";
}

RoomDirectory::RoomDirectory(Services& services)
    : services_(services),
      store_(services.db, services.clock),
      workspaces_(services.db, services.clock) {}

std::optional<Room> RoomDirectory::find(std::string_view room_id) {
  // Non-UUID ids return empty without querying the store.
  if (!is_uuid(room_id)) return std::nullopt;
  return store_.find(room_id);
}

std::optional<RoomMember> RoomDirectory::access(const Room& room, std::string_view user_id) {
  auto member = store_.member(room.id, user_id);
  // Room membership alone is not enough: the person must also still belong to the room's
  // workspace.
  if (!member || !workspaces_.is_member(user_id, room.workspace_id)) return std::nullopt;
  return member;
}

bool RoomDirectory::can_read(std::string_view room_id, std::string_view user_id) {
  auto room = find(room_id);
  return room && access(*room, user_id).has_value();
}

bool RoomDirectory::can_post(std::string_view room_id, std::string_view user_id) {
  auto room = find(room_id);
  // Adds the workspace posting check on top of access.
  return room && access(*room, user_id) && workspaces_.can_post(user_id, room->workspace_id);
}

json::object RoomDirectory::room_json(const Room& room, std::string_view viewer_id,
                                      const RoomFacts* facts) {
  // With facts every value comes from the prefetched record; without them each one is a separate
  // store query.
  const int64_t count = facts ? facts->member_count : store_.member_count(room.id);
  const bool external = facts ? facts->has_external_member : store_.has_external_member(room);
  auto viewer = facts ? facts->viewer : store_.member(room.id, viewer_id);

  json::object o;
  o["id"] = room.id;
  o["workspace_id"] = room.workspace_id;
  o["name"] = room.name;
  if (room.is_dm()) {
    std::string title;
    // Joins the other members' names, e.g. "first, second"; when there are none the title stays
    // empty and room.name is used.
    for (const auto& name :
         facts ? facts->other_names : store_.other_member_names(room.id, viewer_id)) {
      if (!title.empty()) title += ", ";
      title += name;
    }
    o["display_name"] = title.empty() ? room.name : title;
    o["canonical_name"] = optional_json(room.canonical_name);
  }
  o["is_dm"] = room.is_dm();
  o["is_thread"] = room.kind == RoomKind::thread;
  o["is_live"] = room.kind == RoomKind::live;
  if (room.type) o["type"] = *room.type;
  // A viewer with no membership is reported with the guest role.
  o["ownership_level"] = viewer ? viewer->role : std::string(kRoomGuest);
  o["member_count"] = count;
  o["is_external"] = external;
  if (auto section = natural_section(room, count, external); !section.empty()) {
    o["system_key"] = section;
    o["original_system_key"] = section;
  }
  if (auto type = channel_type(room, count); !type.empty()) o["channel_type"] = type;
  if (viewer && viewer->last_read_message_id) {
    o["last_read_message_id"] = *viewer->last_read_message_id;
  }
  if (room.last_message_id) o["last_message_id"] = *room.last_message_id;
  if (room.last_message_preview) o["last_message_preview"] = *room.last_message_preview;
  if (room.last_message_sender_id) o["last_message_sender_id"] = *room.last_message_sender_id;
  if (room.last_message_at) o["last_message_timestamp"] = *room.last_message_at;
  o["created_on"] = room.created_at;
  o["updated_on"] = room.updated_at;
  // null when replies_enabled was never set.
  o["replies_enabled"] = room.replies_enabled ? json::value(*room.replies_enabled) : json::value();
  o["channel_settings"] = json::object{
      {"agent_settings",
       json::object{{"default_agent", room.default_agent.value_or(std::string(kDefaultModel))}}}};
  return o;
}

json::object RoomDirectory::member_json(const MemberRow& row) {
  const UserRecord& u = row.user;
  json::object o;
  o["id"] = u.id;
  o["user_id"] = u.id;
  o["name"] = u.name;
  o["email"] = u.email;
  o["handle"] = u.handle;
  // An empty picture is sent as null.
  o["picture"] = u.picture.empty() ? json::value() : json::value(u.picture);
  o["location_str"] = optional_json(u.location_str);
  // A row with a membership describes a member, one with only an invitation describes a pending
  // invite; a row with neither carries just the user fields.
  if (row.member) {
    o["role"] = row.member->role;
    o["is_invite_pending"] = false;
    o["invited_by"] = optional_json(row.member->invited_by);
    o["joined_at"] = row.member->joined_at;
    o["status"] = u.deleted() ? "DELETED" : "ACTIVE";
  } else if (row.invitation) {
    o["role"] = row.invitation->role;
    o["is_invite_pending"] = true;
    o["invited_by"] = row.invitation->invited_by;
    o["joined_at"] = nullptr;
    o["status"] = "INVITED";
  }
  return o;
}

Room RoomDirectory::create_room(const NewRoom& room, const std::string& first_message) {
  // The store write commits before the hooks run, so the room_created hooks see a stored room.
  Transaction tx(services_.db);
  Room created = store_.create(room);
  tx.commit();
  run_hooks(hooks.room_created, created, room.created_by, first_message);
  return created;
}

void RoomDirectory::add_member(const Room& room, std::string_view user_id, std::string_view role,
                               const std::optional<std::string>& invited_by) {
  store_.add_member(room.id, user_id, role, invited_by);
  run_hooks(hooks.member_added, room, std::string(user_id));
}

bool RoomDirectory::can_leave(const Room& room, const RoomMember& member) {
  if (room.is_dm()) return false;
  // A non-owner may always leave; an owner needs a second owner or a successor to exist.
  if (member.role != kRoomOwner) return true;
  return store_.count_role(room.id, kRoomOwner) > 1 ||
         store_.successor(room.id, member.user_id).has_value();
}

void RoomDirectory::remove_member(const Room& room, std::string_view user_id) {
  Transaction tx(services_.db);
  auto member = store_.member(room.id, user_id);
  // Ownership passes on only when the leaving member is the last owner; without a successor the
  // member is still removed, and the leave route's can_leave check stands in front of that case.
  if (member && member->role == kRoomOwner && store_.count_role(room.id, kRoomOwner) <= 1) {
    if (auto heir = store_.successor(room.id, user_id)) store_.set_role(room.id, *heir, kRoomOwner);
  }
  store_.remove_member(room.id, user_id);
  tx.commit();
  run_hooks(hooks.member_removed, room, std::string(user_id));
}

void RoomDirectory::delete_room(const Room& room) {
  // Member ids are collected before the room is marked deleted and handed to the room_removed
  // hooks.
  std::vector<std::string> members = store_.member_ids(room.id);
  Transaction tx(services_.db);
  store_.mark_deleted(room.id);
  tx.commit();
  run_hooks(hooks.room_removed, room, members);
}

void RoomDirectory::add_chat_command(std::string name, ChatCommand command) {
  // Assigning by name replaces any earlier command with the same name.
  chat_commands_[std::move(name)] = std::move(command);
}

const ChatCommand* RoomDirectory::chat_command(std::string_view name) const {
  auto it = chat_commands_.find(name);
  // nullptr tells callers no such command is registered.
  return it == chat_commands_.end() ? nullptr : &it->second;
}

void RoomDirectory::log_hook_failure(const std::exception& e) {
  // Counted before logging so tests can assert it stays at zero.
  ++hook_failures_;
  services_.log(std::string("rooms: a hook failed: ") + e.what());
}

RoomDirectory& directory(const Services& services) {
  // Throws std::logic_error when called before the rooms module has set services.rooms.
  if (!services.rooms) throw std::logic_error("the rooms module is not registered");
  return *services.rooms;
}

}  // namespace nimbrel::service::rooms
