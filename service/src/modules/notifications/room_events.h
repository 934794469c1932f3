#pragma once

#include "core/services.h"

namespace nimbrel::service::notifications {

// Room writes change people's room lists: after each one, the people whose lists changed get
// "channel_layout_changed", "dms_changed" or "live_channels_changed" for the room's workspace,
// and someone added to a room by another person gets ADDED_TO_CHANNEL.
void announce_room_writes(Services& services);

}  // namespace nimbrel::service::notifications
