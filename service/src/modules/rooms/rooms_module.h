#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::rooms {

// Rooms under "/api/channels/...", their members, invitations and read markers, and the rooms'
// chat streams on the gateway. Sets services.rooms for the modules that build on rooms; register
// it after the workspaces and realtime modules.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::rooms
