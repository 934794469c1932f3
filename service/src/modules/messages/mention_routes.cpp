/*
 * Serves the composer's mention menu for one room. The route checks that the caller belongs to the
 * room, reads an optional search text and a bounded limit, and lists matching room members first.
 * If the room is not a DM and slots remain, it fills them from the room's workspace, skipping
 * people already listed and inactive memberships. Every entry is built by `candidate`, so both
 * groups share one JSON shape.
 */
#include "modules/messages/mention_routes.h"

#include <algorithm>
#include <set>

#include "core/request_context.h"
#include "core/response.h"
#include "core/services.h"
#include "modules/rooms/access.h"

namespace nimbrel::service::messages {

namespace {

// Used when `limit` is absent or empty; larger requests are clamped to kMaxCandidates.
constexpr int64_t kDefaultCandidates = 5;
constexpr int64_t kMaxCandidates = 20;

// The person's service user record, with what the menu needs besides.
json::object candidate(const UserRecord& user, const Settings& settings,
                       std::string_view result_type) {
  // The remaining keys are set after `to_json`, so they overwrite any keys of the same name that
  // it writes.
  json::object o = user.to_json(settings);
  o["user_id"] = user.id;
  o["result_type"] = result_type;
  o["is_member"] = result_type == "MEMBER";
  return o;
}

}  // namespace

void register_mention_routes(Router& router, rooms::RoomDirectory& rooms) {
  // People the composer's @ menu offers: the room's members first ("MEMBER", shown without a
  // caption), then other members of the room's workspace ("WS"), whom a mention would invite.
  router.get("/api/channels/{room_id}/mentions/search", [&rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    // Membership is checked before the query is parsed, so a non-member gets an error even when
    // `limit` is malformed.
    rooms::RoomActor actor = rooms::require_room_member(rooms, user, ctx.param("room_id"));
    // A missing `q` becomes the empty string, which is passed unchanged to both searches.
    const std::string q = ctx.query_value("q").value_or("");
    int64_t limit = kDefaultCandidates;
    if (auto v = ctx.query_value("limit"); v && !v->empty()) {
      // Only plain digits up to six characters pass, so "x", "-1" and "1.5" are rejected and
      // `stoll` cannot overflow.
      if (v->size() > 6 || v->find_first_not_of("0123456789") != std::string::npos)
        throw bad_request("limit must be a positive number", "VALIDATION_ERROR");
      // "0" is clamped to 1 and "999999" to 20.
      limit = std::clamp<int64_t>(std::stoll(*v), 1, kMaxCandidates);
    }

    json::array out;
    std::set<std::string> seen;
    for (const auto& row : rooms.store().search_members(actor.room.id, q, limit, 0)) {
      // Rows whose `member` flag is false are skipped. `continue` rather than `break` means rows
      // past the limit are read but ignored.
      if (!row.member || out.size() >= static_cast<std::size_t>(limit)) continue;
      seen.insert(row.user.id);
      out.push_back(candidate(row.user, rooms.services().settings, "MEMBER"));
    }
    // DM rooms never get workspace candidates.
    if (out.size() < static_cast<std::size_t>(limit) && !actor.room.is_dm()) {
      // The request asks for limit plus the number already listed, so dropping those people can
      // still leave enough. For example, with limit 5 and 3 members listed it asks for 8; if those
      // 3 come back, 5 remain to fill the 2 free slots.
      auto page = rooms.workspaces().search_members(actor.room.workspace_id, user.id, q,
                                                    limit + static_cast<int64_t>(seen.size()), 0,
                                                    /*include_scoped=*/false);
      for (const auto& view : page.members) {
        if (out.size() >= static_cast<std::size_t>(limit)) break;
        if (seen.contains(view.user.id) || !view.membership.active()) continue;
        out.push_back(candidate(view.user, rooms.services().settings, "WS"));
      }
    }
    return json_ok(json::object{{"success", true}, {"candidates", std::move(out)}});
  });
}

}  // namespace nimbrel::service::messages
