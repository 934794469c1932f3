/*
 * HTTP routes for a person's bookmarks: add, remove, the ids bookmarked in one room, and a list
 * across all rooms. Every route needs a signed-in user, and the room routes also need membership
 * through require_room_member. Adding a bookmark checks that the message is live in that room, but
 * removing one does not look up the message. Both reading routes join messages to hide deleted
 * ones, and the list across rooms also drops rooms the person can no longer open.
 */
#include <map>

#include "core/ids.h"
#include "core/request_context.h"
#include "core/response.h"
#include "modules/messages/action_routes.h"

namespace nimbrel::service::messages {

namespace {

// The list holds at most this many, newest first; more than a person scrolls through.
constexpr int64_t kMaxListedBookmarks = 2000;

// The store is consulted only when the id has message-id form, so a malformed id and an unknown id
// get the same MESSAGE_NOT_FOUND. A soft-deleted message counts as missing.
Message live_message(Conversation& c, const rooms::RoomActor& actor, std::string_view id) {
  auto m = rooms::is_message_id(id) ? c.store().find(actor.room.id, id) : std::nullopt;
  if (!m || m->deleted_at) {
    throw not_found("This message does not exist or was deleted", "MESSAGE_NOT_FOUND");
  }
  return *m;
}

}  // namespace

void register_bookmark_routes(Router& router, Conversation& c) {
  router.post("/api/messages/{room_id}/{message_id}/bookmark", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    Message m = live_message(c, actor, ctx.param("message_id"));
    Statement q(c.services().db,
                "INSERT OR IGNORE INTO message_bookmarks (id, user_id, room_id, message_id,"
                " created_at) VALUES (?, ?, ?, ?, ?)");
    // With UNIQUE (user_id, message_id), a second add changes nothing: the first row and its
    // created_at stay, and the answer is still success.
    q.bind_all(new_uuid(), user.id, actor.room.id, m.id, c.now_iso());
    q.run();
    return rooms::success();
  });

  router.del("/api/messages/{room_id}/{message_id}/bookmark", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    // No message lookup, so a bookmark whose message was deleted since can still be removed.
    // Removing a bookmark that does not exist also answers success.
    Statement q(c.services().db,
                "DELETE FROM message_bookmarks WHERE user_id = ? AND room_id = ? AND message_id = ?");
    q.bind_all(user.id, actor.room.id, ctx.param("message_id"));
    q.run();
    return rooms::success();
  });

  router.get("/api/messages/{room_id}/bookmarks/ids", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    // rowid breaks ties between bookmarks with the same created_at, so the later insert comes
    // first and the order is stable.
    Statement q(c.services().db,
                "SELECT b.message_id FROM message_bookmarks b JOIN messages m ON m.id ="
                " b.message_id WHERE b.user_id = ? AND b.room_id = ? AND m.deleted_at IS NULL"
                " ORDER BY b.created_at DESC, b.rowid DESC");
    q.bind_all(user.id, actor.room.id);
    json::array ids;
    while (q.step()) ids.emplace_back(q.column_text(0));
    return rooms::success({{"message_ids", std::move(ids)}});
  });

  // Across all the person's rooms: bookmarks of rooms they have left, or of messages deleted
  // since, are not shown.
  router.get("/api/messages/bookmarks", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    Statement q(c.services().db,
                "SELECT b.id, b.room_id, b.message_id, b.created_at FROM message_bookmarks b"
                " JOIN messages m ON m.id = b.message_id WHERE b.user_id = ? AND m.deleted_at IS"
                " NULL ORDER BY b.created_at DESC, b.rowid DESC LIMIT ?");
    // The LIMIT applies before the room access filter below, so the list can hold fewer than 2000
    // entries even when more bookmarks exist.
    q.bind_all(user.id, kMaxListedBookmarks);
    struct Row {
      std::string id, room_id, message_id, created_at;
    };
    std::vector<Row> rows;
    while (q.step()) {
      rows.push_back({q.column_text(0), q.column_text(1), q.column_text(2), q.column_text(3)});
    }
    // Caches one lookup per room for this request, so a room with 50 bookmarks is checked and
    // titled once.
    std::map<std::string, std::optional<std::string>> room_names;  // nullopt: not readable
    json::array list;
    for (const auto& row : rows) {
      auto name = room_names.find(row.room_id);
      if (name == room_names.end()) {
        std::optional<std::string> title;
        // The title is the string display_name from room_json when present, else the stored room
        // name. A room that is missing or not accessible caches nullopt, and all its rows are
        // skipped.
        if (auto room = c.rooms().find(row.room_id); room && c.rooms().access(*room, user.id)) {
          json::object r = c.rooms().room_json(*room, user.id);
          const json::value* display = r.if_contains("display_name");
          title = display && display->is_string() ? std::string(display->as_string()) : room->name;
        }
        name = room_names.emplace(row.room_id, title).first;
      }
      if (!name->second) continue;
      // The full message is loaded again for record_json. A row that has gone since the query is
      // skipped.
      auto m = c.store().find(row.room_id, row.message_id);
      if (!m) continue;
      list.push_back(json::object{{"id", row.id},
                                  {"channel_id", row.room_id},
                                  {"channel_name", *name->second},
                                  {"created_at", row.created_at},
                                  {"message", c.record_json(*m)}});
    }
    return rooms::success({{"bookmarks", std::move(list)}});
  });
}

}  // namespace nimbrel::service::messages
