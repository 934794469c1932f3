/*
 * Builds one RoomDirectory from the services, stores it in services.rooms, and passes that same
 * directory to each room route group and to the chat stream, so they all share its state. The
 * invitation and channel layout routes also receive the services.
 */
#include "modules/rooms/rooms_module.h"

#include <memory>

#include "modules/rooms/chat_stream.h"
#include "modules/rooms/room_directory.h"
#include "modules/rooms/routes.h"

namespace nimbrel::service::rooms {

void register_routes(Router& router, Services& services) {
  auto rooms = std::make_shared<RoomDirectory>(services);
  services.rooms = rooms;
  register_room_routes(router, *rooms);
  register_member_routes(router, *rooms);
  register_invitation_routes(router, services, *rooms);
  register_landing_routes(router, *rooms);
  register_read_marker_routes(router, *rooms);
  register_channel_layout_routes(router, services, *rooms);
  register_chat_stream(services, *rooms);
}

}  // namespace nimbrel::service::rooms
