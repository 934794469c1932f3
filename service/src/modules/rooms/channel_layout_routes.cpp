/*
 * Serves a user's channel layout, section edits, Starred/Archives preferences and the paged thread
 * and DM lists over HTTP, all through one ChannelLayouts that this file creates and registers as a
 * module. Each handler checks its body or query first, then the caller's workspace or room
 * membership, and only then calls ChannelLayouts. Handlers that change the layout then publish
 * user events. List pages come from the snapshot map, keyed by every request input, while the
 * test-only switch has it enabled.
 */
#include <memory>

#include "core/request_context.h"
#include "core/services.h"
#include "modules/rooms/access.h"
#include "modules/rooms/channel_layout.h"
#include "modules/workspaces/access.h"

namespace nimbrel::service::rooms {

namespace {

constexpr std::size_t kDefaultPageSize = 20;
constexpr std::size_t kMaxPageSize = 100;
constexpr std::size_t kMaxSectionNameLength = 50;
// A section's order names at most every room a person can have; far above any real layout.
constexpr std::size_t kMaxOrderedRooms = 10000;

// Answers 20 when "limit" is absent or empty. Only plain decimal digits pass, so signs, spaces and
// "1e2" are refused, while leading zeros are accepted ("007" gives 7).
std::size_t page_size(const RequestContext& ctx) {
  auto text = ctx.query_value("limit");
  if (!text || text->empty()) return kDefaultPageSize;
  std::size_t value = 0;
  for (char c : *text) {
    // Testing value before adding each digit keeps long digit strings from overflowing: the
    // running value never exceeds 1009. "1000" passes here and fails below; "10000" fails here on
    // its last digit.
    if (c < '0' || c > '9' || value > kMaxPageSize) {
      throw bad_request("\"limit\" must be a number from 1 to 100", "VALIDATION_ERROR");
    }
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value < 1 || value > kMaxPageSize) {
    throw bad_request("\"limit\" must be a number from 1 to 100", "VALIDATION_ERROR");
  }
  return value;
}

// The user's other windows refresh their lists; the one that wrote refreshes on its own.
void announce(Services& services, std::string_view user_id, std::string_view workspace_id,
              bool dms_too) {
  // Both events carry only the workspace id; dms_changed follows channel_layout_changed when
  // dms_too is set.
  json::object data{{"workspace_id", workspace_id}};
  services.publish_user_event(user_id, "channel_layout_changed", data);
  if (dms_too) services.publish_user_event(user_id, "dms_changed", data);
}

ChannelLayouts::SectionChange read_change(const json::object& in) {
  ChannelLayouts::SectionChange change;
  // Only spaces are trimmed, from both ends; an all-space name trims to empty (find_first_not_of
  // gives npos, erasing everything) and is refused. The limit of 50 counts bytes of the trimmed
  // text.
  if (auto name = optional_string(in, "section_name")) {
    std::string trimmed = *name;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (trimmed.empty() || trimmed.size() > kMaxSectionNameLength) {
      throw bad_request("A section name has 1 to 50 characters", "VALIDATION_ERROR");
    }
    change.name = trimmed;
  }
  if (auto order = optional_int(in, "display_order")) change.display_order = *order;
  change.is_collapsed = optional_bool(in, "is_collapsed");
  // A null channel_ids counts as absent; any other value must be an array of strings with at most
  // kMaxOrderedRooms entries, so a bare string is refused.
  if (auto* ids = in.if_contains("channel_ids"); ids && !ids->is_null()) {
    change.room_order = workspaces::require_string_array(in, "channel_ids", kMaxOrderedRooms);
  }
  if (!change.name && !change.display_order && !change.is_collapsed && !change.room_order) {
    throw bad_request(
        "Nothing to update: send section_name, display_order, is_collapsed or channel_ids",
        "VALIDATION_ERROR");
  }
  return change;
}

// The paged lists, answered from the per-user snapshot while the test switch is on.
Response list_page(RequestContext& ctx, RoomDirectory& rooms, ChannelLayouts& layouts,
                   ChannelLayouts::ListKind kind) {
  UserRecord user = ctx.require_user();
  // The workspace comes from require_active on the user, not from the request.
  workspaces::Actor actor = workspaces::require_active(user, rooms.workspaces());
  const bool dms = kind == ChannelLayouts::ListKind::dms;
  std::string filter = ctx.query_value("filter").value_or("all");
  static constexpr std::string_view kThreadFilters[] = {"all",      "private",  "shared",
                                                        "external", "channels", "starred"};
  static constexpr std::string_view kDmFilters[] = {"all", "starred", "archived", "external"};
  auto known = [&filter](const auto& list) {
    return std::find(std::begin(list), std::end(list), filter) != std::end(list);
  };
  // Filters are checked against the list kind before paging, so "private" on the DM list or
  // "archived" on the thread list is a 400 INVALID_FILTER.
  if (!(dms ? known(kDmFilters) : known(kThreadFilters))) {
    throw bad_request("Unknown filter \"" + filter + "\"", "INVALID_FILTER");
  }
  auto cursor = ctx.query_value("cursor");
  std::size_t limit = page_size(ctx);

  auto answer = [&] {
    return layouts.page(kind, user.id, actor.workspace.id, filter, cursor, limit);
  };
  if (!layouts.snapshots.enabled) return json_ok(answer());
  // The key holds every input of the answer, so each cursor, filter or limit gets its own
  // snapshot; a missing cursor and an empty one share a key.
  std::string key = user.id + " " + actor.workspace.id + " " + (dms ? "dms " : "threads ") +
                    filter + " " + cursor.value_or("") + " " + std::to_string(limit);
  auto it = layouts.snapshots.answers.find(key);
  // A forced refresh recomputes and overwrites the kept answer, so later unforced requests see the
  // new page.
  if (it == layouts.snapshots.answers.end() || ctx.header("X-Force-Refresh") == "1") {
    it = layouts.snapshots.answers.insert_or_assign(key, answer()).first;
  }
  return json_ok(it->second);
}

}  // namespace

void register_channel_layout_routes(Router& router, Services& services, RoomDirectory& rooms) {
  // The routes capture plain references; once this function returns, the only owning pointer left
  // is the one handed to services.modules.
  auto layouts = std::make_shared<ChannelLayouts>(rooms);
  services.modules.add(layouts);
  ChannelLayouts& l = *layouts;

  router.get("/api/channels_layout/{workspace_id}", [&rooms, &l](RequestContext& ctx) {
    workspaces::Actor actor =
        workspaces::require_member(ctx.require_user(), rooms.workspaces(), ctx.param("workspace_id"));
    return json_ok(l.layout(actor.user.id, actor.workspace));
  });

  // The body is validated before membership, so a malformed change is a 400 even for a caller
  // outside the workspace; a section that is not this user's here is a 404.
  router.put("/api/channels_layout/{workspace_id}/{section_id}",
             [&rooms, &l, &services](RequestContext& ctx) {
               json::object in = ctx.json_object();
               auto change = read_change(in);
               workspaces::Actor actor = workspaces::require_member(
                   ctx.require_user(), rooms.workspaces(), ctx.param("workspace_id"));
               if (!l.update_section(actor.user.id, actor.workspace.id, ctx.param("section_id"),
                                     change)) {
                 throw not_found("Section not found", "SECTION_NOT_FOUND");
               }
               announce(services, actor.user.id, actor.workspace.id, false);
               return success();
             });

  // An unknown section value is a 400 whatever the caller's rights; a room of another workspace is
  // a 404 even when the caller is in it.
  router.put("/api/channels_layout/preferences/{workspace_id}/{room_id}",
             [&rooms, &l, &services](RequestContext& ctx) {
               std::string section = require_string(ctx.json_object(), "section");
               if (section != "starred" && section != "archives" && section != "none") {
                 throw bad_request("\"section\" must be \"starred\", \"archives\" or \"none\"",
                                   "VALIDATION_ERROR");
               }
               UserRecord user = ctx.require_user();
               workspaces::Actor actor =
                   workspaces::require_member(user, rooms.workspaces(), ctx.param("workspace_id"));
               RoomActor room = require_room_member(rooms, user, ctx.param("room_id"));
               if (room.room.workspace_id != actor.workspace.id) {
                 throw not_found("Room not found in this workspace", "ROOM_NOT_FOUND");
               }
               l.set_preference(user.id, room.room.id,
                                section == "none" ? std::nullopt : std::optional(section));
               announce(services, user.id, actor.workspace.id, room.room.is_dm());
               return success();
             });

  router.get("/api/channels/threads", [&rooms, &l](RequestContext& ctx) {
    return list_page(ctx, rooms, l, ChannelLayouts::ListKind::threads);
  });
  router.get("/api/channels/dms", [&rooms, &l](RequestContext& ctx) {
    return list_page(ctx, rooms, l, ChannelLayouts::ListKind::dms);
  });

  // {"enabled": bool}: turns the list snapshots on or off; either way the kept answers go.
  router.post(
      "/__test/list-snapshots",
      [&l](RequestContext& ctx) {
        // A body without "enabled" turns snapshots on; clearing either way means enabling starts
        // from fresh answers.
        l.snapshots.enabled = optional_bool(ctx.json_object(), "enabled").value_or(true);
        l.snapshots.answers.clear();
        return success();
      },
      RouteOptions{.auth = Auth::none, .test_only = true});
}

}  // namespace nimbrel::service::rooms
