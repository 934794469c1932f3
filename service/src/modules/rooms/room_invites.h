#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::rooms {

// Ids of people asked into a room before they have an account: "pending:" and the address.
inline constexpr std::string_view kPendingPrefix = "pending:";

// Invites `email` to the room's workspace and to the room in one transaction (the room
// invitation rides on a workspace invitation made for it). The workspace role is what was asked,
// capped by the inviter's own rank. Answers the workspace invitation's wire form (role,
// join_path, token).
json::object invite_to_room(Services& services, RoomDirectory& rooms, const Room& room,
                            const workspaces::Membership& inviter, std::string_view email,
                            std::string_view room_role, std::string_view asked_workspace_role,
                            const std::optional<std::string>& visibility);

}  // namespace nimbrel::service::rooms
