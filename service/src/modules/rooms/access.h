#pragma once

#include <optional>
#include <string_view>

#include "core/request_context.h"
#include "modules/rooms/room_directory.h"
#include "modules/rooms/room_roles.h"

namespace nimbrel::service::rooms {

// The signed-in user acting inside one room.
struct RoomActor {
  UserRecord user;
  Room room;
  RoomMember member;
};

// 404 ROOM_NOT_FOUND for an unknown or deleted room, 403 NOT_A_ROOM_MEMBER for someone who may
// not open it (not a member, or no longer in its workspace).
RoomActor require_room_member(RoomDirectory& rooms, const UserRecord& user,
                              std::string_view room_id);
// 403 with the refusal's code and text.
void enforce(const std::optional<Refusal>& refusal);

Response success(json::object extra = {});

}  // namespace nimbrel::service::rooms
