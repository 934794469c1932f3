#pragma once

#include "core/router.h"
#include "core/services.h"
#include "modules/notifications/notification_store.h"
#include "modules/notifications/stream_hub.h"

namespace nimbrel::service::notifications {

// The module's state for the life of the service (services.modules).
struct NotificationsArea {
  explicit NotificationsArea(Services& services);
  NotificationStore store;
  StreamHub hub;
};

// The feed, the unread counters and the notification stream; sets services.publish_user_event
// and services.notify.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::notifications
