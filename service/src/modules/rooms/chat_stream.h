#pragma once

#include "core/services.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::rooms {

// Opens every room's chat stream ("channel:<room id>::chat") to the room's members on sockets of
// the room's workspace, routes its commands to the ones modules added (RoomDirectory::
// add_chat_command), and takes the stream away from whoever leaves, is removed or loses the room.
void register_chat_stream(Services& services, RoomDirectory& rooms);

}  // namespace nimbrel::service::rooms
