#include "modules/notifications/notifications_module.h"

#include <memory>

#include "core/request_context.h"
#include "core/streams.h"
#include "modules/notifications/feed_routes.h"
#include "modules/notifications/notification_store.h"
#include "modules/notifications/room_events.h"
#include "modules/notifications/stream_hub.h"
#include "modules/notifications/test_routes.h"

namespace nimbrel::service::notifications {

namespace {

std::string meta_text(const json::object& meta, std::string_view key) {
  auto it = meta.find(key);
  return it != meta.end() && it->value().is_string() ? std::string(it->value().as_string()) : "";
}

// The feed's title is the person (or job) the notification is about, as the meta names it.
std::string title_of(const NotificationDraft& draft) {
  for (std::string_view key : {"sender_name", "mentioner_name", "adder_name", "inviter_name",
                               "reactor_name", "job_name"}) {
    std::string text = meta_text(draft.meta, key);
    if (!text.empty()) return text;
  }
  return "";
}

}  // namespace

NotificationsArea::NotificationsArea(Services& services)
    : store(services.db, services.clock), hub(services.executor) {}

void register_routes(Router& router, Services& services) {
  auto area = std::make_shared<NotificationsArea>(services);
  services.modules.add(area);
  register_feed_routes(router, services, area->store);
  register_test_routes(router, services, *area);

  services.publish_user_event = [&hub = area->hub](std::string_view user_id,
                                                   std::string_view event,
                                                   const json::object& data) {
    hub.publish(user_id, event, data);
  };
  services.notify = [&services, &area = *area](NotificationDraft draft) {
    if (draft.user_id.empty() || !is_notification_type(draft.type)) return;
    // The preview becomes the body; the rest of the meta stays as the producer gave it.
    std::string message = meta_text(draft.meta, "preview");
    draft.meta.erase("preview");
    json::object record = area.store.insert(draft, title_of(draft), message);
    services.publish_user_event(draft.user_id, "new_notification",
                                json::object{{"notification", std::move(record)}});
  };

  // The ticket is the only credential: an event source cannot send headers.
  router.sse(
      "/api/notifications/stream",
      [&services, &hub = area->hub](RequestContext& ctx, SseStream& sse) -> asio::awaitable<void> {
        auto ticket = ctx.query_value("ticket");
        auto grant = ticket ? services.tickets.consume(*ticket, kSseTicket) : std::nullopt;
        if (!grant) {
          co_await sse.reject(http::status::unauthorized, "INVALID_TICKET",
                              "Invalid or expired stream ticket");
          co_return;
        }
        auto stream = hub.open(grant->user_id);
        co_await stream->run(sse, hub.take_missed(grant->user_id));
      },
      RouteOptions{.auth = Auth::none});

  announce_room_writes(services);
  services.shutdown_hooks.push_back([area] { area->hub.close_all(); });
}

}  // namespace nimbrel::service::notifications
