/*
 * Registers four test-only POST routes that reach past the normal producers: one queues frames
 * straight onto a user's notification streams, one closes streams, one changes the heartbeat pace
 * of every stream, and one stores and announces a notification. Each handler reads a JSON body,
 * resolves the person with person(), checks the inputs against fixed bounds, then calls the hub
 * held in the area or services.notify. Bad input ends in a thrown bad_request or not_found.
 */
#include "modules/notifications/test_routes.h"

#include "core/request_context.h"
#include "modules/notifications/notifications_module.h"

namespace nimbrel::service::notifications {

namespace {

// Upper bound for "interval_ms", one hour in milliseconds; the lower bound of 10 is written inline
// in the heartbeat route.
constexpr int64_t kMaxHeartbeatMs = 3'600'000;
// Cap on "count", so one request cannot queue an unbounded burst.
constexpr int64_t kMaxBurst = 100'000;

// The person a switch names by "user_id" or "email".
UserRecord person(Services& services, const json::object& in, std::string_view prefix = "") {
  // The prefix lets the same lookup read "actor_user_id" and "actor_email" for the actor.
  std::string id_key = std::string(prefix) + "user_id";
  std::string email_key = std::string(prefix) + "email";
  std::optional<UserRecord> user;
  // "user_id" wins when it names a known user; "email" is tried only when the id is absent or
  // unknown, so an unknown id with a valid email still finds a person.
  if (auto id = optional_string(in, id_key)) user = services.users.find_by_id(*id);
  if (!user) {
    if (auto email = optional_string(in, email_key)) user = services.users.find_by_email(*email);
  }
  if (!user) throw not_found("No such user", "USER_NOT_FOUND");
  return *user;
}

// Meta a notification of the type carries, with the actor's name; a given meta overrides it.
json::object default_meta(std::string_view type, const std::string& actor_id,
                          const std::string& actor_name, const std::string& room_name) {
  // Any type not matched below falls through to the job-style meta.
  json::object m;
  if (type == kWorkspaceInvitation) {
    m = {{"inviter_name", actor_name}, {"inviter_id", actor_id}, {"workspace_name", "Workspace"}};
  } else if (type == kAddedToChannel) {
    m = {{"adder_name", actor_name}, {"adder_id", actor_id}, {"channel_name", room_name}};
  } else if (type == kMention) {
    m = {{"mentioner_name", actor_name}, {"mentioner_id", actor_id}, {"channel_name", room_name}};
  } else if (type == kNewMessage || type == kThreadReply) {
    m = {{"sender_name", actor_name}, {"sender_id", actor_id}, {"channel_name", room_name}};
  } else if (type == kReaction) {
    m = {{"reactors", json::array{json::object{{"name", actor_name}, {"user_id", actor_id}}}},
         {"reactor_name", actor_name},
         {"distinct_reactor_count", 1},
         {"emoji", "\xF0\x9F\x91\x8D"},
         {"channel_name", room_name}};
  } else {
    m = {{"job_name", "Nightly report"}};
  }
  return m;
}

}  // namespace

void register_test_routes(Router& router, Services& services, NotificationsArea& area) {
  RouteOptions test_only{.test_only = true};

  // {"user_id"|"email", "event", "data": object | text, "raw": bool, "count"}: events on the
  // user's streams, `count` times at once (a burst, or enough to overflow a stream that does
  // not read); typed events go in the envelope, raw ones carry `data` as it stands.
  router.post(
      "/__test/notifications/publish",
      [&services, &area](RequestContext& ctx) {
        json::object in = ctx.json_object();
        UserRecord user = person(services, in);
        std::string event = require_string(in, "event");
        // The event name goes on the frame's "event:" line, so a CR or LF would split the frame.
        if (event.empty() || event.find_first_of("\r\n") != std::string::npos) {
          throw bad_request("event must be one line", "VALIDATION_ERROR");
        }
        bool raw = optional_bool(in, "raw").value_or(false);
        int64_t count = optional_int(in, "count").value_or(1);
        if (count < 1 || count > kMaxBurst) throw bad_request("count must be 1..100000");
        const json::value* data = in.if_contains("data");
        std::size_t delivered = 0;
        if (raw) {
          // String data goes out unquoted, any other JSON value is serialized, and no data at all
          // gives an empty line.
          std::string text = data && data->is_string() ? std::string(data->as_string())
                             : data                    ? json::serialize(*data)
                                                       : "";
          if (text.find_first_of("\r\n") != std::string::npos) {
            throw bad_request("raw data must be one line", "VALIDATION_ERROR");
          }
          SharedFrame frame = encode_frame(event, text);
          // The frame is encoded once and shared by every repeat. delivered is overwritten on each
          // pass, so it reports the last one: if a stream that does not read hits kMaxQueuedFrames
          // (1024) in a burst of 2000, deliver cuts it off, later passes find no open stream, and
          // the answer is 0.
          for (int64_t i = 0; i < count; ++i) delivered = area.hub.publish_frame(user.id, frame);
        } else {
          // Data that is not an object is dropped and the payload is sent empty.
          json::object payload = data && data->is_object() ? data->as_object() : json::object{};
          // Names with an envelope type are wrapped; other names go out as bare JSON.
          SharedFrame frame = encode_event(event, payload);
          for (int64_t i = 0; i < count; ++i) delivered = area.hub.publish_frame(user.id, frame);
        }
        return json_ok(json::object{{"delivered", delivered}});
      },
      test_only);

  // {"user_id"|"email" (all users when neither), "missed": bool}: closes the streams as a lost
  // connection would; with "missed" the next stream begins with "reconnected".
  router.post(
      "/__test/notifications/drop",
      [&services, &area](RequestContext& ctx) {
        json::object in = ctx.json_object();
        bool missed = optional_bool(in, "missed").value_or(false);
        std::string user_id;
        // Without either key user_id stays empty, which drop treats as every user.
        if (in.contains("user_id") || in.contains("email")) user_id = person(services, in).id;
        std::size_t dropped = area.hub.drop(user_id, missed);
        return json_ok(json::object{{"dropped", dropped}});
      },
      test_only);

  // {"interval_ms", "silenced"}: heartbeat pace of every stream, open ones included.
  router.post(
      "/__test/notifications/heartbeat",
      [&area](RequestContext& ctx) {
        json::object in = ctx.json_object();
        // An omitted interval falls back to the default pace.
        int64_t interval = optional_int(in, "interval_ms")
                               .value_or(static_cast<long long>(kDefaultHeartbeatInterval.count()));
        if (interval < 10 || interval > kMaxHeartbeatMs) {
          throw bad_request("interval_ms must be 10..3600000", "VALIDATION_ERROR");
        }
        // set_heartbeat wakes each stream so a waiting timer is re-armed with the new pace. An
        // omitted "silenced" means false, so each call turns heartbeats back on unless it asks
        // otherwise.
        area.hub.set_heartbeat(std::chrono::milliseconds(interval),
                               optional_bool(in, "silenced").value_or(false));
        return json_ok(json::object{{"interval_ms", interval},
                                    {"silenced", area.hub.heartbeats_silenced()}});
      },
      test_only);

  // {"user_id"|"email", "type", "entity_id", "workspace_id", "actor_user_id"|"actor_email",
  //  "meta", "preview"}: a notification as its producer would make it, stored and announced.
  router.post(
      "/__test/notifications/create",
      [&services](RequestContext& ctx) {
        json::object in = ctx.json_object();
        UserRecord user = person(services, in);
        std::string type = require_string(in, "type");
        if (!is_notification_type(type)) {
          throw bad_request("Unknown notification type", "VALIDATION_ERROR");
        }
        std::optional<UserRecord> actor;
        // The actor is optional, but naming one that does not resolve throws not_found.
        if (in.contains("actor_user_id") || in.contains("actor_email")) {
          actor = person(services, in, "actor_");
        }
        NotificationDraft d;
        d.user_id = user.id;
        d.type = type;
        d.workspace_id = optional_string(in, "workspace_id").value_or("");
        // entity_id defaults to workspace_id, which itself defaults to "".
        d.entity_id = optional_string(in, "entity_id").value_or(d.workspace_id);
        // Only a workspace invitation points at a workspace; every other type points at a channel.
        d.entity_type = type == kWorkspaceInvitation ? "workspace" : "channel";
        d.actor_id = actor ? "user:" + actor->id : "";
        // Without an actor the meta gets the name "Someone" and an empty id, and actor_id stays
        // "".
        d.meta = default_meta(type, actor ? actor->id : "", actor ? actor->name : "Someone",
                              optional_string(in, "channel_name").value_or("general"));
        // The caller's meta is merged key by key over the defaults, so the caller's values win.
        if (auto* meta = in.if_contains("meta"); meta && meta->is_object()) {
          for (const auto& [k, v] : meta->as_object()) d.meta[k] = v;
        }
        // Written last, so it replaces any "preview" given in meta; it is "" when absent.
        d.meta["preview"] = optional_string(in, "preview").value_or("");
        services.notify(std::move(d));
        return json_ok(json::object{{"success", true}});
      },
      test_only);
}

}  // namespace nimbrel::service::notifications
