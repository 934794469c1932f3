#pragma once

#include "core/router.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::messages {

// GET /api/channels/{room}/mentions/search: candidates for the composer's mention menu.
void register_mention_routes(Router& router, rooms::RoomDirectory& rooms);

}  // namespace nimbrel::service::messages
