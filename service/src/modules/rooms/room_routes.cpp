/*
 * Registers the room HTTP routes: creating a channel, thread or direct message, deleting a room,
 * and reading or updating its meta. Each handler first requires a signed-in user, then checks
 * membership and role through the access helpers and the room_roles checks. It then acts through
 * RoomDirectory or its store. Every name taken from a request goes through checked_name, which
 * throws a 400 with INVALID_NAME when check_room_name refuses it.
 */
#include <algorithm>

#include "core/ids.h"
#include "core/request_context.h"
#include "modules/rooms/access.h"
#include "modules/rooms/dm_rooms.h"
#include "modules/rooms/room_names.h"
#include "modules/rooms/routes.h"
#include "modules/workspaces/access.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::rooms {

namespace {

std::string checked_name(std::string_view text) {
  NameCheck check = check_room_name(text);
  if (check.error) throw bad_request(*check.error, "INVALID_NAME");
  return check.name;
}

}  // namespace

void register_room_routes(Router& router, RoomDirectory& rooms) {
  router.post("/api/channels", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    std::string message = optional_string(in, "message").value_or("");
    auto name = optional_string(in, "name");
    bool is_thread = optional_bool(in, "is_thread").value_or(false);
    std::optional<std::vector<std::string>> dm_user_ids;
    // An explicit null for dm_user_ids counts as absent. A present array may hold at most
    // kMaxDmRecipients + 1 ids, and sending it together with is_thread is rejected outright.
    if (auto* v = in.if_contains("dm_user_ids"); v && !v->is_null()) {
      dm_user_ids = workspaces::require_string_array(in, "dm_user_ids", kMaxDmRecipients + 1);
      if (is_thread) {
        throw bad_request("A room is either a thread or a direct message", "VALIDATION_ERROR");
      }
    }
    workspaces::Actor actor = workspaces::require_active(user, rooms.workspaces());
    // The block test comes before both branches, so a blocked member can neither open a direct
    // message nor create a room.
    if (actor.membership.is_blocked) {
      throw forbidden("You have been blocked from posting in this workspace.", "BLOCKED");
    }
    if (dm_user_ids) {
      OpenedDm dm = open_dm(rooms, actor, std::move(*dm_user_ids), message, false);
      return success({{"channel_id", dm.room.id}, {"existing", dm.existing}});
    }

    // Threads may be created in any workspace type; only channels need a team workspace.
    if (!is_thread && actor.workspace.type != workspaces::kTeam) {
      throw forbidden("Channels can only be created in team workspaces", "CHANNELS_NEED_TEAM");
    }
    NewRoom room;
    room.workspace_id = actor.workspace.id;
    room.kind = is_thread ? RoomKind::thread : RoomKind::channel;
    // A missing name becomes "" and so fails with "Name is required".
    room.name = checked_name(name.value_or(""));
    room.created_by = user.id;
    Room created = rooms.create_room(room, message);
    return success({{"channel_id", created.id}});
  });

  router.del("/api/channels/{room_id}", [&rooms](RequestContext& ctx) {
    RoomActor actor = require_room_member(rooms, ctx.require_user(), ctx.param("room_id"));
    enforce(check_delete(actor.member.role, actor.room.word()));
    rooms.delete_room(actor.room);
    return success();
  });

  router.get("/api/channels/{room_id}/meta", [&rooms](RequestContext& ctx) {
    RoomActor actor = require_room_member(rooms, ctx.require_user(), ctx.param("room_id"));
    return success({{"meta", rooms.room_json(actor.room, actor.user.id)}});
  });

  // Only the fields that change: name, replies_enabled (true, false, or null for the rule by
  // member count), model (the default agent).
  router.put("/api/channels/{room_id}/meta", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    auto name = optional_string(in, "name");
    // Presence of the key is tracked apart from its value. An explicit null stores NULL (the rule
    // by member count), while leaving the key out leaves the setting untouched.
    const bool replies_given = in.contains("replies_enabled");
    std::optional<bool> replies = optional_bool(in, "replies_enabled");
    auto model = optional_string(in, "model");
    if (!name && !replies_given && !model) {
      throw bad_request("Nothing to update: send name, replies_enabled or model",
                        "VALIDATION_ERROR");
    }
    // The model and the body are checked before membership, so a malformed request gets its 400
    // before any room lookup.
    if (model && !is_model(*model)) throw bad_request("Unknown agent model", "INVALID_MODEL");
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    if (name) {
      if (actor.room.is_dm()) {
        throw forbidden("A direct message cannot be renamed", "CANNOT_RENAME_DM");
      }
      // The permission check runs before the name is validated, so someone who may not rename sees
      // the permission refusal and never a name error.
      enforce(check_rename(actor.member.role, actor.room.word()));
      *name = checked_name(*name);
    }
    {
      // All the given fields are written inside one transaction and committed only after the last
      // write.
      Transaction tx(ctx.services.db);
      if (name) rooms.store().rename(actor.room.id, *name);
      if (replies_given) rooms.store().set_replies_enabled(actor.room.id, replies);
      if (model) rooms.store().set_default_agent(actor.room.id, *model);
      tx.commit();
    }
    // The room is read back after the commit, so the hooks and the response see the stored values,
    // including the new updated_at.
    Room changed = *rooms.find(actor.room.id);
    rooms.run_hooks(rooms.hooks.room_changed, changed);
    return success({{"meta", rooms.room_json(changed, user.id)}});
  });
}

}  // namespace nimbrel::service::rooms
