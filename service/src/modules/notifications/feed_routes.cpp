#include "modules/notifications/feed_routes.h"

#include <charconv>

#include "core/request_context.h"

namespace nimbrel::service::notifications {

namespace {

// The service's page size; the client follows next_offset.
constexpr int64_t kPageSize = 20;

int64_t offset_of(const RequestContext& ctx) {
  auto text = ctx.query_value("offset");
  if (!text || text->empty()) return 0;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < 0) {
    throw bad_request("offset must be a whole number of 0 or more", "VALIDATION_ERROR");
  }
  return value;
}

std::optional<bool> read_filter(const RequestContext& ctx) {
  auto text = ctx.query_value("is_read");
  if (!text || text->empty()) return std::nullopt;
  if (*text == "true" || *text == "1") return true;
  if (*text == "false" || *text == "0") return false;
  throw bad_request("is_read must be true or false", "VALIDATION_ERROR");
}

Response success() { return json_ok(json::object{{"success", true}}); }

}  // namespace

void register_feed_routes(Router& router, Services& services, NotificationStore& store) {
  router.get("/api/notifications", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    FeedQuery query;
    auto [from, to] = ctx.query.equal_range("types");
    for (auto it = from; it != to; ++it) {
      if (!is_notification_type(it->second)) {
        throw bad_request("Unknown notification type: " + it->second, "VALIDATION_ERROR");
      }
      query.types.push_back(it->second);
    }
    query.is_read = read_filter(ctx);
    query.offset = offset_of(ctx);
    query.limit = kPageSize;
    FeedPage page = store.page(user.id, query);
    json::object body;
    body["notifications"] = std::move(page.notifications);
    if (page.next_offset) body["next_offset"] = *page.next_offset;
    return json_ok(body);
  });

  router.get("/api/notifications/unread_count", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    return json_ok(store.unread_summary(user.id));
  });

  router.patch("/api/notifications/mark_all_read", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto room = ctx.query_value("channel_id");
    if (room && room->empty()) room.reset();
    store.mark_all_read(user.id, room);
    return success();
  });

  router.patch("/api/notifications/{id}/read", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    if (!store.mark_read(user.id, ctx.param("id"))) {
      throw not_found("No such notification", "NOTIFICATION_NOT_FOUND");
    }
    return success();
  });

  router.del("/api/notifications/delete_all", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto workspace = ctx.query_value("workspace_id");
    if (workspace && workspace->empty()) workspace.reset();
    store.remove_read(user.id, workspace);
    return success();
  });

  router.del("/api/notifications/{id}", [&store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    if (!store.remove(user.id, ctx.param("id"))) {
      throw not_found("No such notification", "NOTIFICATION_NOT_FOUND");
    }
    return success();
  });
  (void)services;
}

}  // namespace nimbrel::service::notifications
