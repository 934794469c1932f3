#include <algorithm>

#include "core/ids.h"
#include "core/request_context.h"
#include "modules/rooms/access.h"
#include "modules/rooms/room_names.h"
#include "modules/rooms/routes.h"
#include "modules/workspaces/access.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::rooms {

namespace {

// The people of a direct message besides the one who starts it (the selector allows nine).
constexpr std::size_t kMaxDmRecipients = 9;

std::string checked_name(std::string_view text) {
  NameCheck check = check_room_name(text);
  if (check.error) throw bad_request(*check.error, "INVALID_NAME");
  return check.name;
}

// The direct message of exactly these people, found or made.
json::object create_dm(RoomDirectory& rooms, const workspaces::Actor& actor,
                       std::vector<std::string> recipients, const std::string& message) {
  std::sort(recipients.begin(), recipients.end());
  recipients.erase(std::unique(recipients.begin(), recipients.end()), recipients.end());
  std::erase(recipients, actor.user.id);
  if (recipients.empty()) {
    throw bad_request("Choose at least one other person", "VALIDATION_ERROR");
  }
  if (recipients.size() > kMaxDmRecipients) {
    throw bad_request("A direct message has at most 9 other people", "TOO_MANY_RECIPIENTS");
  }
  std::vector<std::string> everyone = recipients;
  everyone.push_back(actor.user.id);
  std::string canonical = dm_canonical_name(everyone);

  std::vector<std::string> names;
  for (const auto& id : everyone) {
    auto person = is_uuid(id) ? rooms.services().users.find_by_id(id) : std::nullopt;
    if (!person || person->deleted() || !rooms.workspaces().is_member(id, actor.workspace.id)) {
      throw bad_request("Everyone in a direct message must be a member of this workspace",
                        "INVALID_RECIPIENT");
    }
    names.push_back(person->name);
  }
  if (auto existing = rooms.store().find_dm(actor.workspace.id, canonical)) {
    return json::object{{"channel_id", existing->id}, {"existing", true}};
  }
  // Each member sees the others' names; this one, with everybody, is the stored name.
  NewRoom room;
  room.name = dm_room_name(std::move(names));
  room.workspace_id = actor.workspace.id;
  room.kind = RoomKind::direct_message;
  room.created_by = actor.user.id;
  room.canonical_name = canonical;
  for (const auto& id : recipients) room.members.emplace_back(id, std::string(kRoomMember));
  Room created = rooms.create_room(room, message);
  return json::object{{"channel_id", created.id}, {"existing", false}};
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
    if (auto* v = in.if_contains("dm_user_ids"); v && !v->is_null()) {
      dm_user_ids = workspaces::require_string_array(in, "dm_user_ids", kMaxDmRecipients + 1);
      if (is_thread) {
        throw bad_request("A room is either a thread or a direct message", "VALIDATION_ERROR");
      }
    }
    workspaces::Actor actor = workspaces::require_active(user, rooms.workspaces());
    if (actor.membership.is_blocked) {
      throw forbidden("You have been blocked from posting in this workspace.", "BLOCKED");
    }
    if (dm_user_ids) return success(create_dm(rooms, actor, std::move(*dm_user_ids), message));

    if (!is_thread && actor.workspace.type != workspaces::kTeam) {
      throw forbidden("Channels can only be created in team workspaces", "CHANNELS_NEED_TEAM");
    }
    NewRoom room;
    room.workspace_id = actor.workspace.id;
    room.kind = is_thread ? RoomKind::thread : RoomKind::channel;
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
    const bool replies_given = in.contains("replies_enabled");
    std::optional<bool> replies = optional_bool(in, "replies_enabled");
    auto model = optional_string(in, "model");
    if (!name && !replies_given && !model) {
      throw bad_request("Nothing to update: send name, replies_enabled or model",
                        "VALIDATION_ERROR");
    }
    if (model && !is_model(*model)) throw bad_request("Unknown agent model", "INVALID_MODEL");
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    if (name) {
      if (actor.room.is_dm()) {
        throw forbidden("A direct message cannot be renamed", "CANNOT_RENAME_DM");
      }
      enforce(check_rename(actor.member.role, actor.room.word()));
      *name = checked_name(*name);
    }
    {
      Transaction tx(ctx.services.db);
      if (name) rooms.store().rename(actor.room.id, *name);
      if (replies_given) rooms.store().set_replies_enabled(actor.room.id, replies);
      if (model) rooms.store().set_default_agent(actor.room.id, *model);
      tx.commit();
    }
    Room changed = *rooms.find(actor.room.id);
    rooms.run_hooks(rooms.hooks.room_changed, changed);
    return success({{"meta", rooms.room_json(changed, user.id)}});
  });
}

}  // namespace nimbrel::service::rooms
