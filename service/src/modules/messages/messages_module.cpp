/*
 * Sets up the messages module. It creates the table and indexes, then builds one shared
 * MessagesArea holding the conversation, the agent and the send rate limit. History, mention,
 * action, bookmark, search, command, test and demo handlers are registered against that area.
 * Before that, the message id generator is moved past the highest stored id. History routes check
 * room membership and their query values, then ask the store for a page and wrap it as JSON.
 * Test-only routes tune or hold the agent's pacing and bulk-insert messages, and a room-creation
 * hook posts a room's first message and calls answer_if_due on it.
 */
#include "modules/messages/messages_module.h"

#include <memory>

#include "core/request_context.h"
#include "core/response.h"
#include "modules/agent/agent.h"
#include "modules/messages/action_routes.h"
#include "modules/messages/chat_commands.h"
#include "modules/messages/conversation.h"
#include "modules/messages/demo_history.h"
#include "modules/messages/mention_routes.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/realtime_module.h"
#include "modules/rooms/access.h"

namespace nimbrel::service::messages {

namespace {

// Default and cap for a history page's limit; larger requests are cut to the cap without an error.
constexpr int64_t kDefaultPageSize = 50;
constexpr int64_t kMaxPageSize = 100;
constexpr int64_t kMaxSeedCount = 200'000;

// Everything the module's routes and commands share, alive as long as the router.
struct MessagesArea {
  MessagesArea(Services& services, rooms::RoomDirectory& rooms)
      : conversation(services, rooms, realtime::gateway(services).hub()),
        agent(conversation, services.executor) {}
  // Declared before agent because members are built in declaration order and the agent's
  // constructor is given conversation.
  Conversation conversation;
  agent::Agent agent;
  SendRateLimit rate_limit;
};

// The milliseconds an id was made at (its first 13 digits).
std::optional<long long> millis_of(std::string_view id) {
  // A shorter id, or any non-digit among the first 13 characters, gives nullopt;
  // "0000000012345..." gives 12345.
  constexpr std::size_t kMillisDigits = 13;
  if (id.size() < kMillisDigits) return std::nullopt;
  long long ms = 0;
  for (char c : id.substr(0, kMillisDigits)) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return ms;
}

bool flag(const RequestContext& ctx, std::string_view key) {
  auto v = ctx.query_value(key);
  // Absent, empty and "false" all read as false; any text other than "true" is rejected.
  if (!v || v->empty() || *v == "false") return false;
  if (*v == "true") return true;
  throw bad_request(std::string(key) + " must be true or false", "VALIDATION_ERROR");
}

int64_t page_limit(const RequestContext& ctx) {
  auto v = ctx.query_value("limit");
  if (!v || v->empty()) return kDefaultPageSize;
  int64_t n = 0;
  // At most nine digits keeps stoll far from overflow, and signs and spaces are rejected here too.
  // For example "0" fails the check below and "500" is capped to 100.
  if (v->size() > 9 || v->find_first_not_of("0123456789") != std::string::npos) {
    throw bad_request("limit must be a positive number", "VALIDATION_ERROR");
  }
  n = std::stoll(*v);
  if (n < 1) throw bad_request("limit must be a positive number", "VALIDATION_ERROR");
  return std::min(n, kMaxPageSize);
}

Direction page_direction(const RequestContext& ctx) {
  auto v = ctx.query_value("direction");
  // A missing direction means before, which is the newest page when no anchor is given.
  if (!v || v->empty() || *v == "before") return Direction::before;
  if (*v == "after") return Direction::after;
  if (*v == "around") return Direction::around;
  throw bad_request("direction must be before, after or around", "VALIDATION_ERROR");
}

std::optional<std::string> page_anchor(const RequestContext& ctx) {
  auto v = ctx.query_value("anchor_message_id");
  if (!v || v->empty()) return std::nullopt;
  // An anchor must look like a message id but need not exist, since the ranges only compare ids.
  if (!rooms::is_message_id(*v)) throw bad_request("Invalid message id", "INVALID_MESSAGE_ID");
  return v;
}

json::object page_json(Conversation& c, std::string_view room_id, const Page& page,
                       json::object conversation) {
  // The caller's object gains the messages and is nested under "conversation"; cursors appear only
  // when more history lies that way.
  conversation["messages"] = c.records_json(room_id, page.messages);
  json::object body{{"success", true}, {"conversation", std::move(conversation)}};
  if (page.next_before) body["next_before_message_id"] = *page.next_before;
  if (page.next_after) body["next_after_message_id"] = *page.next_after;
  return body;
}

void register_history_routes(Router& router, MessagesArea& area) {
  Conversation& c = area.conversation;

  router.get("/api/messages/{room_id}/history", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    rooms::RoomActor actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    // Room history has no thread root; replies_view and include_deleted come from the query.
    HistoryScope scope{actor.room.id, std::nullopt, flag(ctx, "replies_view"),
                       flag(ctx, "include_deleted")};
    Page page = c.store().page(scope, page_direction(ctx), page_anchor(ctx), page_limit(ctx));
    return json_ok(page_json(c, actor.room.id, page, {}));
  });

  router.get("/api/messages/{room_id}/replies/{root_id}/history", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    rooms::RoomActor actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    const std::string& root_id = ctx.param("root_id");
    auto root = rooms::is_message_id(root_id) ? c.store().find(actor.room.id, root_id)
                                              : std::nullopt;
    // Only a room-level message can head a thread, so a reply given as root_id gets the same
    // not-found answer as a missing one. A deleted root is still served, so its surviving replies
    // stay reachable.
    if (!root || root->thread_root_id) {
      throw not_found("This message does not exist or was deleted", "MESSAGE_NOT_FOUND");
    }
    HistoryScope scope{actor.room.id, root->id, false, flag(ctx, "include_deleted")};
    Page page = c.store().page(scope, page_direction(ctx), page_anchor(ctx), page_limit(ctx));
    json::object root_json = c.record_json(*root);
    auto marker = c.store().reply_read_marker(actor.room.id, root->id, user.id);
    // The caller's read marker is null when they have never read the thread.
    root_json["reply_membership"] =
        json::object{{"last_read_message_id", marker ? json::value(*marker) : json::value()},
                     {"notification_level", reply_notification_level(c, actor, *root)}};
    return json_ok(
        page_json(c, actor.room.id, page, {{"reply_root_message", std::move(root_json)}}));
  });

  router.get("/api/messages/{room_id}/{message_id}", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    rooms::RoomActor actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    const std::string& id = ctx.param("message_id");
    auto m = rooms::is_message_id(id) ? c.store().find(actor.room.id, id) : std::nullopt;
    // Deleted messages read as missing here, though their rows remain.
    if (!m || m->deleted_at) {
      throw not_found("This message does not exist or was deleted", "MESSAGE_NOT_FOUND");
    }
    return json_ok(json::object{{"success", true}, {"message", c.record_json(*m)}});
  });
}

json::object pace_json(const agent::Agent& agent) {
  const agent::Pace& p = agent.pace;
  return json::object{
      {"step_delay_ms", p.step_delay.count()},
      {"chunk_interval_ms", p.chunk_interval.count()},
      {"slow_chunk_interval_ms", p.slow_chunk_interval.count()},
      {"chunk_count", p.chunk_count ? json::value(static_cast<int64_t>(*p.chunk_count))
                                    : json::value()},
      {"held", agent.held()}};
}

void register_test_routes(Router& router, Services& services, MessagesArea& area) {
  // These routes skip authentication and are marked test_only.
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};
  agent::Agent& agent = area.agent;

  router.post(
      "/__test/agent/pace",
      [&agent](RequestContext& ctx) {
        json::object in = ctx.json_object();
        // A key without a value leaves its setting unchanged; given values must be 0 to 60000 ms.
        auto ms = [&](std::string_view key, std::chrono::milliseconds& out) {
          if (auto v = optional_int(in, key)) {
            if (*v < 0 || *v > 60'000) throw bad_request(std::string(key) + " must be 0..60000");
            out = std::chrono::milliseconds(*v);
          }
        };
        ms("step_delay_ms", agent.pace.step_delay);
        ms("chunk_interval_ms", agent.pace.chunk_interval);
        ms("slow_chunk_interval_ms", agent.pace.slow_chunk_interval);
        // A present chunk_count key with no integer value clears the count; an integer must be 1
        // to 10000.
        if (in.contains("chunk_count")) {
          auto n = optional_int(in, "chunk_count");
          if (n && (*n < 1 || *n > 10'000)) throw bad_request("chunk_count must be 1..10000");
          agent.pace.chunk_count =
              n ? std::optional<std::size_t>(static_cast<std::size_t>(*n)) : std::nullopt;
        }
        return json_ok(pace_json(agent));
      },
      test_only);
  router.post(
      "/__test/agent/hold",
      [&agent](RequestContext&) {
        agent.set_hold(true);
        return json_ok(pace_json(agent));
      },
      test_only);
  router.post(
      "/__test/agent/release",
      [&agent](RequestContext&) {
        agent.set_hold(false);
        return json_ok(pace_json(agent));
      },
      test_only);
  router.post(
      "/__test/agent/reset",
      [&area](RequestContext&) {
        area.agent.set_hold(false);
        // Reset restores default pacing, releases the hold and empties the rate limit.
        area.agent.pace = agent::Pace{};
        area.rate_limit.clear();
        return json_ok(pace_json(area.agent));
      },
      test_only);

  // Many messages at once, in one transaction: for paging tests and the history benchmark.
  router.post(
      "/__test/messages/seed",
      [&services, &area](RequestContext& ctx) {
        json::object in = ctx.json_object();
        std::string room_id = require_string(in, "room_id");
        auto root = optional_string(in, "thread_root_id");
        int64_t count = optional_int(in, "count").value_or(1);
        if (count < 1 || count > kMaxSeedCount) throw bad_request("count must be 1..200000");
        Conversation& c = area.conversation;
        auto room = c.rooms().find(room_id);
        if (!room) throw not_found("No such room", "ROOM_NOT_FOUND");
        // The sender defaults to the room's creator and the text prefix to "Message", so the texts
        // read "Message 1", "Message 2" and so on.
        std::string user_id = optional_string(in, "user_id").value_or(room->created_by);
        std::string prefix = optional_string(in, "text").value_or("Message");
        Transaction tx(services.db);
        json::array ids;
        // One Message is reused for every row; only id, time and content change per insert.
        Message m;
        m.room_id = room_id;
        m.role = kRoleUser;
        m.user_id = user_id;
        m.thread_root_id = root;
        for (int64_t i = 1; i <= count; ++i) {
          m.id = c.next_id();
          m.created_at = c.now_iso();
          m.content = json::array{
              json::object{{"type", "text"}, {"text", prefix + " " + std::to_string(i)}}};
          c.store().insert(m);
          // Ids are returned only when at most 1000 messages are seeded; last_id is the final
          // message's id in either case.
          if (count <= 1000) ids.emplace_back(m.id);
        }
        tx.commit();
        return json_ok(json::object{{"count", count}, {"ids", std::move(ids)}, {"last_id", m.id}});
      },
      test_only);
}

}  // namespace

void register_routes(Router& router, Services& services) {
  // The partial unique index lets a client's message id be stored once per room and user, while
  // rows without one are unrestricted.
  migrate(services.db, "messages",
          {
              "CREATE TABLE messages (id TEXT PRIMARY KEY, room_id TEXT NOT NULL,"
              " role TEXT NOT NULL, user_id TEXT, content TEXT NOT NULL, thread_root_id TEXT,"
              " triggering_message_id TEXT, original_message_id TEXT,"
              " is_broadcast INTEGER NOT NULL DEFAULT 0, thread_root_preview TEXT,"
              " grounding_metadata TEXT, created_at TEXT NOT NULL, edited_at TEXT,"
              " deleted_at TEXT, question_answer TEXT)",
              "CREATE INDEX messages_room ON messages (room_id, id)",
              "CREATE INDEX messages_thread ON messages (room_id, thread_root_id, id)",
              "CREATE INDEX messages_trigger ON messages (triggering_message_id)",
              "CREATE UNIQUE INDEX messages_original ON messages (room_id, user_id,"
              " original_message_id) WHERE original_message_id IS NOT NULL",
          });
  migrate_action_tables(services.db);
  // The shutdown hook holds a copy of this pointer; the routes and the room hook hold references
  // into the area.
  auto area = std::make_shared<MessagesArea>(services, rooms::directory(services));
  // Ids stay above every stored one even when the clock is behind the last run's: one id made
  // for the millisecond after the highest stored one moves the generator past it.
  if (auto highest = area->conversation.store().highest_id()) {
    if (auto ms = millis_of(*highest)) {
      // For a highest id whose first 13 digits are 5000, one id is made for millisecond 5001 and
      // the returned id is discarded.
      services.message_ids.next(TimePoint(std::chrono::milliseconds(*ms + 1)));
    }
  }
  register_history_routes(router, *area);
  register_mention_routes(router, area->conversation.rooms());
  register_action_routes(router, area->conversation);
  register_bookmark_routes(router, area->conversation);
  register_search_routes(router, area->conversation);
  register_chat_commands(area->conversation, area->agent, area->rate_limit);
  register_test_routes(router, services, *area);
  register_demo_history(area->conversation);
  // The first message of a room made with one (POST /api/channels) is posted like a sent one.
  area->conversation.rooms().hooks.room_created.push_back(
      [&area = *area](const rooms::Room& room, const std::string& creator_id,
                      const std::string& first_message) {
        // A blank or whitespace-only first message posts nothing.
        if (first_message.find_first_not_of(" \t\r\n") == std::string::npos) return;
        Message draft;
        draft.room_id = room.id;
        draft.role = std::string(kRoleUser);
        draft.user_id = creator_id;
        draft.content = json::array{json::object{{"type", "text"}, {"text", first_message}}};
        Message stored = area.conversation.post(std::move(draft));
        answer_if_due(area.conversation, area.agent, room, stored, {});
      });
  // At shutdown every agent run is stopped through the area pointer held here.
  services.shutdown_hooks.push_back([area] { area->agent.stop_all(); });
}

}  // namespace nimbrel::service::messages
