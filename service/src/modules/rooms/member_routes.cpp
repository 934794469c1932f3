/*
 * Registers the HTTP routes for a room's members: the full list, a lookup by ids, a paged search,
 * the leave check, removal and role changes. Every handler resolves the caller through
 * require_room_member, so only members of the room reach its data. The removal and role routes
 * then refuse direct messages, find the target with require_target and leave the rank rules to
 * check_remove or check_change_role through enforce. Numeric query values go through query_int,
 * which rejects anything that is not a whole number in range instead of clamping it.
 */
#include <charconv>
#include <set>

#include "core/ids.h"
#include "core/request_context.h"
#include "modules/rooms/access.h"
#include "modules/rooms/routes.h"
#include "modules/workspaces/access.h"

namespace nimbrel::service::rooms {

namespace {

// The member loader asks for at most 100 ids; other callers get some slack.
constexpr std::size_t kMaxLookupIds = 500;
// A search without limit returns 20 rows; an explicit limit must lie in 1..kMaxSearchLimit or the
// request fails.
constexpr int64_t kDefaultSearchLimit = 20;
constexpr int64_t kMaxSearchLimit = 100;
constexpr std::size_t kMaxSearchText = 256;

// Returns fallback when the key is absent or empty; otherwise the whole text must be a base-10
// integer within [min, max]. With min 1 and max 100, "20" gives 20, while "20x", "0", "101" or
// "+5" throw a VALIDATION_ERROR bad request.
int64_t query_int(const RequestContext& ctx, std::string_view key, int64_t fallback, int64_t min,
                  int64_t max) {
  auto text = ctx.query_value(key);
  if (!text || text->empty()) return fallback;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // ec catches non-digits and values beyond int64; the end check rejects trailing characters that
  // from_chars would otherwise ignore.
  if (ec != std::errc() || end != text->data() + text->size() || value < min || value > max) {
    throw bad_request("Query \"" + std::string(key) + "\" must be a number from " +
                          std::to_string(min) + " to " + std::to_string(max),
                      "VALIDATION_ERROR");
  }
  return value;
}

RoomMember require_target(RoomDirectory& rooms, const RoomActor& actor, std::string_view user_id) {
  // A non-UUID id skips the store lookup, so a malformed path id and a non-member both produce the
  // same MEMBER_NOT_FOUND error.
  auto target = is_uuid(user_id) ? rooms.store().member(actor.room.id, user_id) : std::nullopt;
  if (!target)
    throw not_found("This person is not a member of this conversation", "MEMBER_NOT_FOUND");
  return *target;
}

// what completes the sentence, e.g. "leave" gives "People cannot leave a direct message".
void refuse_direct_message(const Room& room, std::string_view what) {
  if (room.is_dm()) {
    throw forbidden("People cannot " + std::string(what) + " a direct message",
                    "DIRECT_MESSAGE_MEMBERS");
  }
}

}  // namespace

void register_member_routes(Router& router, RoomDirectory& rooms) {
  router.get("/api/channels/{room_id}/members", [&rooms](RequestContext& ctx) {
    RoomActor actor = require_room_member(rooms, ctx.require_user(), ctx.param("room_id"));
    json::array members;
    for (const auto& row : rooms.store().members(actor.room.id)) {
      members.push_back(RoomDirectory::member_json(row));
    }
    return success({{"members", std::move(members)}});
  });

  router.post("/api/channels/{room_id}/members/by-ids", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    // The body is validated before the room lookup, and the list is bounded by kMaxLookupIds.
    auto ids = workspaces::require_string_array(in, "ids", kMaxLookupIds);
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    std::set<std::string> wanted;
    for (auto& id : ids) {
      // Ids that are not UUIDs are dropped without an error, and the set collapses duplicates.
      if (is_uuid(id)) wanted.insert(std::move(id));
    }
    json::object members;
    // Skips the store when no usable id remains; the reply is keyed by user id, so ids with no
    // member row are simply absent from it.
    if (!wanted.empty()) {
      for (const auto& row : rooms.store().members_by_ids(
               actor.room.id, std::vector<std::string>(wanted.begin(), wanted.end()))) {
        members[row.user.id] = RoomDirectory::member_json(row);
      }
    }
    return success({{"members", std::move(members)}});
  });

  // ?q=&limit=&cursor=: members whose name, e-mail or handle holds q; the cursor is opaque.
  router.get("/api/channels/{room_id}/members/search", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    std::string q = ctx.query_value("q").value_or("");
    if (q.size() > kMaxSearchText) throw bad_request("Search text is too long", "VALIDATION_ERROR");
    int64_t limit = query_int(ctx, "limit", kDefaultSearchLimit, 1, kMaxSearchLimit);
    // The cursor is a plain row offset: with offset 40 and limit 20 the next cursor is "60".
    int64_t offset = query_int(ctx, "cursor", 0, 0, INT32_MAX);
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    auto rows = rooms.store().search_members(actor.room.id, q, limit, offset);
    // The store result may hold a row past limit; when it does, that row only signals another page
    // and is dropped from the reply.
    const bool more = static_cast<int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    json::array members;
    for (const auto& row : rows) members.push_back(RoomDirectory::member_json(row));
    json::object body;
    body["members"] = std::move(members);
    // null once the last page has been served.
    body["next_cursor"] = more ? json::value(std::to_string(offset + limit)) : json::value();
    body["has_more"] = more;
    return success(std::move(body));
  });

  router.get("/api/channels/{room_id}/members/can-leave", [&rooms](RequestContext& ctx) {
    RoomActor actor = require_room_member(rooms, ctx.require_user(), ctx.param("room_id"));
    return success({{"can_leave", rooms.can_leave(actor.room, actor.member)}});
  });

  // Removing oneself is leaving.
  router.del("/api/channels/{room_id}/members/{user_id}", [&rooms](RequestContext& ctx) {
    RoomActor actor = require_room_member(rooms, ctx.require_user(), ctx.param("room_id"));
    const std::string& target_id = ctx.param("user_id");
    // Leaving goes through can_leave, so a sole owner leaves only when someone can take over;
    // remove_member then makes that successor the owner.
    if (target_id == actor.user.id) {
      refuse_direct_message(actor.room, "leave");
      if (!rooms.can_leave(actor.room, actor.member)) {
        throw forbidden("Nobody else could take this " + std::string(actor.room.word()) +
                            " over. Add a member first, or delete it instead.",
                        "CANNOT_LEAVE");
      }
      rooms.remove_member(actor.room, actor.user.id);
      return success();
    }
    // Removing someone else is refused in a direct message before the target is even looked up.
    refuse_direct_message(actor.room, "be removed from");
    RoomMember target = require_target(rooms, actor, target_id);
    // enforce turns a refusal from the role comparison into an error before anything is removed.
    enforce(check_remove(actor.member.role, target.role));
    rooms.remove_member(actor.room, target.user_id);
    return success();
  });

  router.patch("/api/channels/{room_id}/members/{user_id}", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    // The role is checked before the membership check, so a malformed role fails with INVALID_ROLE
    // whatever the caller's access.
    auto role = parse_room_role(require_string(in, "role"));
    if (!role) {
      throw bad_request("Role must be OWNER, ADMIN, MEMBER or GUEST", "INVALID_ROLE");
    }
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    refuse_direct_message(actor.room, "change roles in");
    RoomMember target = require_target(rooms, actor, ctx.param("user_id"));
    enforce(
        check_change_role(actor.member.role, target.role, *role, target.user_id == actor.user.id));
    // Written directly through the store: no directory hook runs for a role change.
    rooms.store().set_role(actor.room.id, target.user_id, *role);
    return success({{"role", *role}});
  });
}

}  // namespace nimbrel::service::rooms
