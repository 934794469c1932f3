#pragma once

#include "core/router.h"
#include "core/services.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::rooms {

// Creating, deleting, reading and changing a room.
void register_room_routes(Router& router, RoomDirectory& rooms);
// Member lists, lookups and search; removing, leaving and roles.
void register_member_routes(Router& router, RoomDirectory& rooms);
// Adding people (members of the workspace at once, others by invitation) and cancelling
// invitations; joining the rooms of an accepted workspace invitation.
void register_invitation_routes(Router& router, Services& services, RoomDirectory& rooms);
// Read markers of rooms and reply threads.
void register_read_marker_routes(Router& router, RoomDirectory& rooms);
// The channel layout, its sections and preferences, and the paged thread and DM lists.
void register_channel_layout_routes(Router& router, Services& services, RoomDirectory& rooms);

}  // namespace nimbrel::service::rooms
