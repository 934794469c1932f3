#include <algorithm>

#include "core/request_context.h"
#include "modules/realtime/error_codes.h"
#include "modules/realtime/outbound.h"
#include "modules/rooms/access.h"
#include "modules/rooms/dm_rooms.h"
#include "modules/rooms/room_invites.h"
#include "modules/rooms/routes.h"
#include "modules/workspaces/access.h"

namespace nimbrel::service::rooms {

namespace {

namespace rt = realtime;

// The person's reusable empty room of this kind in their active workspace: the one they have,
// or a new one. A landing room that received a message is never handed out again.
Room landing_room(RoomDirectory& rooms, const workspaces::Actor& actor, RoomKind kind,
                  std::string_view type, std::string_view name) {
  if (auto found = rooms.store().find_unused_landing(actor.workspace.id, actor.user.id, type)) {
    return *found;
  }
  NewRoom room;
  room.workspace_id = actor.workspace.id;
  room.kind = kind;
  room.name = std::string(name);
  room.type = std::string(type);
  room.created_by = actor.user.id;
  return rooms.create_room(room);
}

std::optional<rt::ProtocolError> invalid(std::string text, const std::string& original_id) {
  json::object details;
  if (!original_id.empty()) details["original_message_id"] = original_id;
  return rt::ProtocolError{std::string(rt::error_code::kInvalidCommand), std::move(text),
                           std::move(details)};
}

}  // namespace

std::optional<rt::ProtocolError> send_from_landing_dm(RoomDirectory& rooms,
                                                      const rt::CommandContext& ctx,
                                                      const Room& landing) {
  const json::object& args = ctx.command.args;
  std::string original_id;
  if (const auto* v = args.if_contains("original_message_id"); v && v->is_string()) {
    original_id = std::string(v->as_string());
  }
  const json::value* ids = args.if_contains("dm_user_ids");
  if (ids == nullptr || ids->is_null() || (ids->is_array() && ids->as_array().empty())) {
    return invalid("Select people to message", original_id);
  }
  if (!ids->is_array()) return invalid("dm_user_ids must be a list", original_id);
  // Checked before anything is made; the message's other checks run where it is posted.
  if (original_id.empty()) return invalid("original_message_id is required", original_id);
  const json::value* text = args.if_contains("message");
  const json::value* files = args.if_contains("file_paths");
  const bool has_text = text && text->is_string() &&
                        text->as_string().find_first_not_of(" \t\r\n") != json::string::npos;
  const bool has_files = files && files->is_array() && !files->as_array().empty();
  if (!has_text && !has_files) return invalid("The message is empty", original_id);
  std::vector<std::string> recipients;
  for (const auto& id : ids->as_array()) {
    if (!id.is_string()) return invalid("dm_user_ids must be a list of ids", original_id);
    recipients.emplace_back(id.as_string());
  }
  if (recipients.size() > kMaxDmRecipients) {
    return invalid("A direct message has at most 9 other people", original_id);
  }
  // Only the person whose landing room this is starts conversations from it.
  if (landing.created_by != ctx.identity.user_id) {
    return rt::ProtocolError{std::string(rt::error_code::kForbidden),
                             "Only its owner can send from this draft conversation",
                             {}};
  }
  Services& services = rooms.services();
  auto user = services.users.find_by_id(ctx.identity.user_id);
  auto workspace = rooms.workspaces().find_workspace(landing.workspace_id);
  auto membership = rooms.workspaces().membership(landing.workspace_id, ctx.identity.user_id);
  if (!user || !workspace || !membership || !membership->active()) {
    return rt::ProtocolError{std::string(rt::error_code::kForbidden),
                             "You can no longer post in this conversation",
                             {}};
  }
  if (membership->is_blocked) {
    return rt::ProtocolError{std::string(rt::error_code::kForbidden),
                             "You have been blocked from posting in this workspace.",
                             {}};
  }
  const ChatCommand* send = rooms.chat_command("send_message");
  if (send == nullptr) return invalid("Messages cannot be sent yet", original_id);

  OpenedDm dm;
  try {
    dm = open_dm(rooms, workspaces::Actor{*user, *workspace, *membership}, std::move(recipients),
                 "", true);
  } catch (const HttpError& e) {
    return invalid(e.what(), original_id);
  }
  // The sender hears where to go first: the client takes a later acceptance of the same message
  // id as a repeat, so the redirect has to be the first one it sees.
  ctx.sender.deliver(rt::encode_event(
      chat_stream_key(landing.id),
      json::object{{"event", "message_accepted"},
                   {"original_message_id", original_id},
                   {"redirect_to_channel", json::object{{"channel_id", dm.room.id}}}}));
  // The message itself goes to the conversation it starts: its "new_message" and any answer of
  // the agent are events of that room's stream, which the sender follows once redirected; the
  // room's history holds the message for a sender who subscribes after it was posted.
  rt::CommandMessage forwarded = ctx.command;
  forwarded.args.erase("dm_user_ids");
  forwarded.stream_key = chat_stream_key(dm.room.id);
  rt::StreamKey key{"channel", dm.room.id, "chat"};
  rt::CommandContext in_dm{ctx.identity, key, forwarded, ctx.hub, ctx.sender};
  auto error = (*send)(in_dm, dm.room);
  // The landing room has done its work; the next "New DM" gets a fresh one.
  rooms.delete_room(landing);
  return error;
}

void register_landing_routes(Router& router, RoomDirectory& rooms) {
  router.put("/api/channels/landing-thread", [&rooms](RequestContext& ctx) {
    auto actor = workspaces::require_active(ctx.require_user(), rooms.workspaces());
    Room room = landing_room(rooms, actor, RoomKind::thread, kLandingThreadType,
                             kLandingThreadName);
    return success({{"channel_id", room.id}});
  });

  router.put("/api/channels/landing-dm", [&rooms](RequestContext& ctx) {
    auto actor = workspaces::require_active(ctx.require_user(), rooms.workspaces());
    Room room = landing_room(rooms, actor, RoomKind::direct_message, kLandingDmType,
                             kLandingDmName);
    return success({{"channel_id", room.id}});
  });

  router.del("/api/channels/landing-dm", [&rooms](RequestContext& ctx) {
    auto actor = workspaces::require_active(ctx.require_user(), rooms.workspaces());
    auto room = rooms.store().find_unused_landing(actor.workspace.id, actor.user.id,
                                                  kLandingDmType);
    if (room) {
      rooms.delete_room(*room);
    }
    return success({{"deleted", room.has_value()}});
  });

  // {user_ids}: the chosen recipients, the signed-in user left out. Finds, never makes.
  router.post("/api/channels/find-dm", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    auto ids = workspaces::require_string_array(in, "user_ids", kMaxDmRecipients + 1);
    auto actor = workspaces::require_active(user, rooms.workspaces());
    ids.push_back(user.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::optional<Room> found;
    if (ids.size() > 1) found = rooms.store().find_dm(actor.workspace.id, dm_canonical_name(ids));
    // Someone who left the workspace or the room keeps no way in through the lookup.
    if (found && !rooms.access(*found, user.id)) found.reset();
    return success({{"exists", found.has_value()},
                    {"channel_id", found ? json::value(found->id) : json::value()}});
  });
}

}  // namespace nimbrel::service::rooms
