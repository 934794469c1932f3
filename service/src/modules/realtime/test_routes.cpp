#include "modules/realtime/test_routes.h"

#include <chrono>
#include <string>

#include "core/request_context.h"
#include "core/services.h"
#include "core/ticket_store.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/stream_key.h"

namespace nimbrel::service::realtime {
namespace {

// The user a switch applies to: "user_id", or the account of "email"; empty means everybody.
std::string target_user(RequestContext& ctx, const json::object& body) {
  if (auto id = optional_string(body, "user_id")) return *id;
  if (auto email = optional_string(body, "email")) {
    auto user = ctx.services.users.find_by_email(*email);
    if (!user) throw not_found("No user with that e-mail", "USER_NOT_FOUND");
    return user->id;
  }
  return {};
}

long long bounded_int(const json::object& body, std::string_view key, long long max) {
  const auto value = optional_int(body, key).value_or(0);
  if (value < 0 || value > max) {
    throw bad_request("\"" + std::string(key) + "\" must be 0.." + std::to_string(max),
                      "VALIDATION_ERROR");
  }
  return value;
}

Response success(json::object extra = {}) {
  extra["success"] = true;
  return json_ok(extra);
}

}  // namespace

void register_test_routes(Router& router, std::shared_ptr<Gateway> gateway) {
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};

  // {"user_id" | "email"} (none: every socket): cut the sockets off like a lost network.
  router.post(
      "/__test/realtime/drop",
      [gateway](RequestContext& ctx) {
        const std::string user = target_user(ctx, ctx.json_object());
        auto sockets =
            user.empty() ? gateway->hub().all_connections() : gateway->hub().connections_of(user);
        for (const auto& socket : sockets) socket->drop();
        return success({{"dropped", sockets.size()}});
      },
      test_only);

  // {"user_id" | "email", "seconds": N}: pings get no pong for N seconds (0 ends it).
  router.post(
      "/__test/realtime/withhold-pongs",
      [gateway](RequestContext& ctx) {
        const json::object body = ctx.json_object();
        const std::string user = target_user(ctx, body);
        const auto seconds = bounded_int(body, "seconds", 3600);
        gateway->faults().withhold_pongs(
            user, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
        return success();
      },
      test_only);

  // {"user_id" | "email", "ms": N}: every frame to those sockets waits N ms (0 ends it).
  router.post(
      "/__test/realtime/delay-frames",
      [gateway](RequestContext& ctx) {
        const json::object body = ctx.json_object();
        const std::string user = target_user(ctx, body);
        gateway->faults().delay_frames(user,
                                       std::chrono::milliseconds(bounded_int(body, "ms", 60000)));
        return success();
      },
      test_only);

  // {"user_id" | "email", "stream_key"}: lets that user (or everybody) subscribe to the stream.
  router.post(
      "/__test/realtime/grant",
      [gateway](RequestContext& ctx) {
        const json::object body = ctx.json_object();
        std::string stream_key = require_string(body, "stream_key");
        if (!parse_stream_key(stream_key)) {
          throw bad_request("\"stream_key\" must look like kind:id::name", "VALIDATION_ERROR");
        }
        gateway->grant_for_test(target_user(ctx, body), std::move(stream_key));
        return success();
      },
      test_only);

  // {"stream_key", "data": {...}}: an event to every subscriber of the stream.
  router.post(
      "/__test/realtime/publish",
      [gateway](RequestContext& ctx) {
        const json::object body = ctx.json_object();
        const std::string stream_key = require_string(body, "stream_key");
        const json::value* data = body.if_contains("data");
        if (data == nullptr || !data->is_object()) {
          throw bad_request("\"data\" must be an object", "VALIDATION_ERROR");
        }
        const auto delivered = gateway->hub().publish(stream_key, data->get_object());
        return success({{"delivered", delivered}});
      },
      test_only);

  // {"user_id" | "email", "workspace_id"}: a gateway ticket without a bearer token, so load tests
  // can open many sockets without signing in.
  router.post(
      "/__test/realtime/ticket",
      [gateway](RequestContext& ctx) {
        const json::object body = ctx.json_object();
        std::string user = target_user(ctx, body);
        if (user.empty()) throw bad_request("Give \"user_id\" or \"email\"", "VALIDATION_ERROR");
        std::string workspace = optional_string(body, "workspace_id").value_or("");
        json::object answer;
        answer["ticket"] =
            ctx.services.tickets.issue(kRealtimeTicket, std::move(user), std::move(workspace));
        return json_ok(answer);
      },
      test_only);

  router.post(
      "/__test/realtime/reset",
      [gateway](RequestContext&) {
        gateway->faults().clear();
        gateway->clear_test_grants();
        return success();
      },
      test_only);
}

}  // namespace nimbrel::service::realtime
