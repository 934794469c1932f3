#pragma once

#include "core/router.h"
#include "core/services.h"
#include "modules/notifications/notification_store.h"

namespace nimbrel::service::notifications {

// The feed requests: list, unread counters, mark read, delete.
void register_feed_routes(Router& router, Services& services, NotificationStore& store);

}  // namespace nimbrel::service::notifications
