/*
 * Registers the two routes that advance a member's read marker, one for the whole room and one for
 * a reply thread inside it. Both validate ids before the membership check, let the store decide
 * whether the marker moves, and run the matching hook only when it did. The reply carries the
 * stored marker, which after a stale request is the newer one already held.
 */
#include "core/request_context.h"
#include "modules/rooms/access.h"
#include "modules/rooms/routes.h"

namespace nimbrel::service::rooms {

namespace {

// Throws INVALID_MESSAGE_ID unless the message_id string passes is_message_id.
std::string require_message_id(const json::object& in) {
  std::string id = require_string(in, "message_id");
  if (!is_message_id(id)) throw bad_request("Invalid message id", "INVALID_MESSAGE_ID");
  return id;
}

}  // namespace

void register_read_marker_routes(Router& router, RoomDirectory& rooms) {
  // Markers only move forward: a late or repeated request for an older message changes nothing.
  router.post("/api/channels/{room_id}/last_read_message", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    std::string message_id = require_message_id(ctx.json_object());
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    auto marker = rooms.store().advance_read_marker(actor.room.id, user.id, message_id);
    // Hooks fire only on a real move, so repeated or out-of-order requests notify nobody.
    if (marker.moved)
      rooms.run_hooks(rooms.hooks.read_marker_moved, actor.room, user.id, marker.stored);
    return success({{"last_read_message_id", marker.stored}});
  });

  router.post("/api/channels/{room_id}/replies/{reply_root_id}/last_read_message",
              [&rooms](RequestContext& ctx) {
                UserRecord user = ctx.require_user();
                std::string message_id = require_message_id(ctx.json_object());
                const std::string& root = ctx.param("reply_root_id");
                // The thread root is checked with the same rule as message ids.
                if (!is_message_id(root)) {
                  throw bad_request("Invalid reply thread id", "INVALID_MESSAGE_ID");
                }
                RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
                auto marker = rooms.store().advance_reply_read_marker(actor.room.id, root, user.id,
                                                                      message_id);
                if (marker.moved) {
                  rooms.run_hooks(rooms.hooks.reply_read_marker_moved, actor.room, user.id, root,
                                  marker.stored);
                }
                return success({{"last_read_message_id", marker.stored}});
              });
}

}  // namespace nimbrel::service::rooms
