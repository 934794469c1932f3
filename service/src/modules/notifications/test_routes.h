#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::notifications {

struct NotificationsArea;

// Test mode only: publish events, drop streams, set heartbeats, make notifications.
void register_test_routes(Router& router, Services& services, NotificationsArea& area);

}  // namespace nimbrel::service::notifications
