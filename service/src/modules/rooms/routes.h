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
// Landing thread and landing direct message (each person's reusable empty room), and finding
// a direct message by its people.
void register_landing_routes(Router& router, RoomDirectory& rooms);
// A message sent from a landing direct message with its recipients (dm_user_ids): finds or makes
// that direct message, posts the message there and redirects the sender to it.
std::optional<realtime::ProtocolError> send_from_landing_dm(RoomDirectory& rooms,
                                                            const realtime::CommandContext& ctx,
                                                            const Room& landing);
// Read markers of rooms and reply threads.
void register_read_marker_routes(Router& router, RoomDirectory& rooms);
// The channel layout, its sections and preferences, and the paged thread and DM lists.
void register_channel_layout_routes(Router& router, Services& services, RoomDirectory& rooms);

}  // namespace nimbrel::service::rooms
