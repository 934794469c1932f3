/*
 * Integration tests that drive the realtime gateway through a real TestServer. HTTP calls sign a
 * user in, onboard a workspace and fetch tickets, and GatewayClient opens sockets with those
 * tickets. The /__test/realtime routes grant streams, publish events and set fault switches.
 * Fixture tests rely on SetUp having filled token_, user_id_ and workspace_ before ticket(),
 * grant() or the switches are used. Standalone tests build their own servers to change settings or
 * test mode.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/ids.h"
#include "core/services.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/realtime_module.h"
#include "testing/gateway_client.h"
#include "testing/test_server.h"

namespace nimbrel::service::realtime {
namespace {

namespace websocket = beast::websocket;
using namespace std::chrono_literals;
using testing::GatewayClient;
using testing::HttpClient;
using testing::TestServer;

// Each test gets a fresh server, a signed-in user with a workspace, and its own room key.
class RealtimeGatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    token_ = server_.sign_in("ada@example.com", "Ada");
    // The empty PUT answers with the user record; its id is what the test switches and grants
    // target.
    auto me = http_.send_json(http::verb::put, "/api/v1/users", json::object{}, token_);
    ASSERT_EQ(me.status, 200) << me.body;
    user_id_ = std::string(me.json().at("user").at("id").as_string());
    // Tickets are only issued for a workspace the user belongs to.
    auto onboarding =
        http_.send_json(http::verb::post, "/api/v1/users/onboarding", json::object{}, token_);
    ASSERT_EQ(onboarding.status, 200) << onboarding.body;
    workspace_ = std::string(onboarding.json().at("workspace_id").as_string());
  }

  // Fetches a new ticket on every call, because the gateway consumes a ticket when a socket uses
  // it and refuses a reused one.
  std::string ticket() {
    auto answer = http_.get("/api/v1/workspaces/" + workspace_ + "/realtime/ticket", token_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return std::string(answer.json().at("ticket").as_string());
  }

  // Uses EXPECT rather than ASSERT so a value can still be returned; a refused socket is returned
  // unopened and later reads fail.
  std::unique_ptr<GatewayClient> connect(const std::string& path = "/ws/v1/gateway/") {
    auto client = std::make_unique<GatewayClient>(server_.port(), path + "?ticket=" + ticket());
    EXPECT_TRUE(client->open()) << client->refusal().body();
    return client;
  }

  // Test routes are posted without the bearer token; the parsed body is returned even when the
  // status check fails.
  json::value test_call(const std::string& path, const json::object& body) {
    auto answer = http_.send_json(http::verb::post, "/__test/realtime/" + path, body);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json();
  }

  void grant(const std::string& stream_key) {
    test_call("grant", {{"user_id", user_id_}, {"stream_key", stream_key}});
  }

  // The answer's "delivered" field counts the sockets the event was queued on.
  std::uint64_t publish(const std::string& stream_key, json::object data) {
    return test_call("publish", {{"stream_key", stream_key}, {"data", std::move(data)}})
        .at("delivered")
        .to_number<std::uint64_t>();
  }

  // A hand-built version 1 ping envelope, sent as a whole frame rather than through send(type,
  // payload).
  static json::value ping() { return json::object{{"v", 1}, {"type", "ping"}, {"payload", {}}}; }

  TestServer server_;
  HttpClient http_{server_.port()};
  std::string token_;
  std::string user_id_;
  std::string workspace_;
  // A key such as "channel:<uuid>::chat" parses as kind "channel", the uuid as id and "chat" as
  // channel; here access to it comes from grant().
  std::string room_key_ = "channel:" + new_uuid() + "::chat";
};

TEST_F(RealtimeGatewayTest, SubscribesReceivesPublishedEventsAndAnswersPings) {
  // The grant is made before connecting, so the first subscribe is already allowed.
  grant(room_key_);
  auto client = connect();
  auto other = connect("/ws/gateway/");  // the unversioned path serves too

  client->send("subscribe", {{"stream_key", room_key_}});
  // The acknowledgement is compared as a whole frame: an event on the room whose data holds the
  // status and the key again.
  EXPECT_EQ(client->expect(), json::parse(R"({"v":1,"type":"event","payload":{"stream_key":")" +
                                          room_key_ + R"(","data":{"status":"subscribed",)" +
                                          R"("stream_key":")" + room_key_ + R"("}}})"));
  // A repeat after a reconnect is acknowledged again and does not double deliveries.
  client->send("subscribe", {{"stream_key", room_key_}});
  EXPECT_EQ(client->expect().at("payload").at("data").at("status"), "subscribed");
  other->send("subscribe", {{"stream_key", room_key_}});
  // Reads off this socket's acknowledgement so its next expect() returns the published event.
  other->expect();

  // Two sockets are subscribed, and the client counts once despite subscribing twice, so 2.
  EXPECT_EQ(publish(room_key_, {{"event", "new_message"}, {"id", "m1"}}), 2u);
  for (auto* socket : {client.get(), other.get()}) {
    const json::value event = socket->expect();
    EXPECT_EQ(event.at("type"), "event");
    EXPECT_EQ(event.at("payload").at("stream_key"), json::value(room_key_));
    EXPECT_EQ(event.at("payload").at("data").at("id"), "m1");
  }

  client->send(ping());
  EXPECT_EQ(client->expect(), json::parse(R"({"v":1,"type":"pong","payload":{}})"));

  client->send("unsubscribe", {{"stream_key", room_key_}});
  EXPECT_EQ(client->expect().at("payload").at("data").at("status"), "unsubscribed");
  // After the client unsubscribes only `other` remains, so the event reaches 1 socket.
  EXPECT_EQ(publish(room_key_, {{"event", "x"}}), 1u);
}

TEST_F(RealtimeGatewayTest, RefusesMissingUsedAndForeignTickets) {
  // This ticket is spent by `first` and is the reused ticket in the loop below.
  const std::string used = ticket();
  GatewayClient first(server_.port(), "/ws/v1/gateway/?ticket=" + used);
  ASSERT_TRUE(first.open());

  // A reused ticket, no ticket at all and an unknown ticket are each refused with 401
  // INVALID_TICKET before the upgrade.
  for (const std::string& target :
       {"/ws/v1/gateway/?ticket=" + used, std::string("/ws/v1/gateway/"),
        std::string("/ws/v1/gateway/?ticket=made-up")}) {
    SCOPED_TRACE(target);
    GatewayClient refused(server_.port(), target);
    EXPECT_FALSE(refused.open());
    EXPECT_EQ(refused.refusal().result(), http::status::unauthorized);
    EXPECT_EQ(json::parse(refused.refusal().body()).at("code"), "INVALID_TICKET");
  }

  // A ticket made for the notification stream does not open the gateway.
  auto sse =
      http_.send_json(http::verb::post, "/api/v1/notifications/sse/ticket", json::object{}, token_);
  ASSERT_EQ(sse.status, 200) << sse.body;
  // A ticket of another kind is not consumed as a realtime ticket, so the gateway refuses it.
  GatewayClient wrong_kind(
      server_.port(), "/ws/v1/gateway/?ticket=" + std::string(sse.json().at("ticket").as_string()));
  EXPECT_FALSE(wrong_kind.open());

  // Despite a valid ticket, the foreign site given as the third argument gets 403 rather than 401.
  GatewayClient foreign(server_.port(), "/ws/v1/gateway/?ticket=" + ticket(),
                        "https://evil.example");
  EXPECT_FALSE(foreign.open());
  EXPECT_EQ(foreign.refusal().result(), http::status::forbidden);
}

TEST_F(RealtimeGatewayTest, AnswersBadFramesAndRefusedStreamsWithErrorsAndStaysUsable) {
  grant(room_key_);
  auto client = connect();
  // Never granted, so every subscribe or command on it is refused.
  const std::string closed_room = "channel:" + new_uuid() + "::chat";
  struct Case {
    std::string frame;
    const char* code;
    std::string stream_key;  // expected in details; empty when none
  };
  // Each case gives the raw frame, the error code expected back and the stream key expected in
  // details.
  const Case cases[] = {
      {"{not json", "invalid_message", ""},
      {R"({"v":9,"type":"ping","payload":{}})", "unsupported_version", ""},
      {R"({"v":1,"type":"subscribe","payload":{"stream_key":")" + closed_room + R"("}})",
       "forbidden", closed_room},
      {R"({"v":1,"type":"subscribe","payload":{"stream_key":"weather:x::today"}})",
       "unknown_stream_type", "weather:x::today"},
      {R"({"v":1,"type":"subscribe","payload":{"stream_key":"no-shape"}})", "bad_request",
       "no-shape"},
      {R"({"v":1,"type":"command","payload":{"name":"send_message","stream_key":")" + closed_room +
           R"(","args":{}}})",
       "forbidden", closed_room},
      // Granted, but no module handles this command.
      {R"({"v":1,"type":"command","payload":{"name":"no_such_command","stream_key":")" + room_key_ +
           R"(","args":{}}})",
       "invalid_command", room_key_},
  };
  // All frames go over one socket, and each must be answered with exactly one error frame without
  // closing it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    client->send_text(c.frame);
    const json::value error = client->expect();
    EXPECT_EQ(error.at("type"), "error");
    EXPECT_EQ(error.at("payload").at("code"), c.code);
    if (!c.stream_key.empty()) {
      EXPECT_EQ(error.at("payload").at("details").at("stream_key"), json::value(c.stream_key));
    }
    if (std::string_view(c.code) == "forbidden") {
      // The client recognises a refused subscription by this text.
      EXPECT_EQ(error.at("payload").at("message"), "no access to this channel");
    }
  }
  // The refused subscription left no subscriber, so nothing is delivered.
  EXPECT_EQ(publish(closed_room, {{"event", "x"}}), 0u);
  // The socket still answers a ping after all the errors above.
  client->send(ping());
  EXPECT_EQ(client->expect().at("type"), "pong");
}

// Grants only the id "open" to a signed-in user, and answers "echo" by publishing to
// channel:open::chat. The sender is subscribed there, so the echo comes back as an event.
class EchoHandler : public StreamHandler {
 public:
  bool may_access(const Identity& identity, const StreamKey& key) override {
    return key.id == "open" && !identity.user_id.empty();
  }
  // Returns empty details; the test below still reads details.command, so that field is filled
  // outside this handler.
  std::optional<ProtocolError> on_command(const CommandContext& context) override {
    if (context.command.name != "echo") {
      return ProtocolError{"invalid_command", "unknown command", {}};
    }
    context.hub.publish(
        std::string("channel:open::chat"),
        {{"event", "echo"}, {"user_id", context.identity.user_id}, {"args", context.command.args}});
    return std::nullopt;
  }
};

TEST_F(RealtimeGatewayTest, RoutesCommandsToTheHandlerOfTheStreamKind) {
  // Registered on this server's gateway under the kind's handler key, replacing any earlier
  // handler of that kind.
  gateway(server_.app().services())
      .handlers()
      .add("channel::chat", std::make_shared<EchoHandler>());
  auto client = connect();
  client->send("subscribe", {{"stream_key", "channel:open::chat"}});
  EXPECT_EQ(client->expect().at("payload").at("data").at("status"), "subscribed");

  client->send("command",
               {{"name", "echo"}, {"stream_key", "channel:open::chat"}, {"args", {{"n", 1}}}});
  const json::value echoed = client->expect();
  EXPECT_EQ(echoed.at("payload").at("data").at("user_id"), json::value(user_id_));
  EXPECT_EQ(echoed.at("payload").at("data").at("args").at("n"), 1);

  client->send("command", {{"name", "nope"}, {"stream_key", "channel:open::chat"}});
  const json::value error = client->expect();
  EXPECT_EQ(error.at("payload").at("code"), "invalid_command");
  EXPECT_EQ(error.at("payload").at("details").at("command"), "nope");

  // The id "closed" fails may_access, so the subscribe is answered with forbidden.
  client->send("subscribe", {{"stream_key", "channel:closed::chat"}});
  EXPECT_EQ(client->expect().at("payload").at("code"), "forbidden");
}

TEST_F(RealtimeGatewayTest, FaultSwitchesWithholdPongsDelayFramesAndDropSockets) {
  auto client = connect();
  // For 60 s this user's pings get no pong: the 300 ms read times out while the socket stays open.
  test_call("withhold-pongs", {{"user_id", user_id_}, {"seconds", 60}});
  client->send(ping());
  EXPECT_FALSE(client->read(300ms).has_value());
  EXPECT_FALSE(client->closed());
  // A value of 0 ends the switch so the next socket answers again.
  test_call("withhold-pongs", {{"user_id", user_id_}, {"seconds", 0}});

  auto second = connect();
  // Each frame to this user's sockets waits 400 ms; the check allows 350 ms so timing jitter does
  // not fail it.
  test_call("delay-frames", {{"user_id", user_id_}, {"ms", 400}});
  const auto sent = std::chrono::steady_clock::now();
  second->send(ping());
  EXPECT_EQ(second->expect().at("type"), "pong");
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 350ms);
  test_call("delay-frames", {{"user_id", user_id_}, {"ms", 0}});

  // Both of this user's open sockets, `client` and `second`, are cut off.
  EXPECT_EQ(test_call("drop", {{"user_id", user_id_}}).at("dropped"), 2);
  // The read ends empty because the server closed the socket.
  EXPECT_FALSE(second->read(2s).has_value());
  EXPECT_TRUE(second->closed());
}

TEST_F(RealtimeGatewayTest, AUsersSocketsBeyondTheLimitAreRefusedUntilOneCloses) {
  server_.app().services().settings.max_gateway_sockets_per_user = 2;  // no request in flight
  auto first = connect();
  auto second = connect();
  // Built by hand because connect() expects the socket to open.
  auto third = std::make_unique<GatewayClient>(server_.port(), "/ws/v1/gateway/?ticket=" + ticket());
  ASSERT_FALSE(third->open());
  // The refusal is 429 TOO_MANY_SOCKETS, given before the upgrade.
  EXPECT_EQ(third->refusal().result_int(), 429u);
  EXPECT_EQ(json::parse(third->refusal().body()).at("code"), "TOO_MANY_SOCKETS");
  second->send(ping());
  EXPECT_EQ(second->expect().at("type"), "pong") << "open sockets are untouched";

  // The server frees the slot only after it sees the close, so the loop retries for up to 5 s.
  // Each attempt needs a new ticket, because a refused attempt has already consumed its ticket.
  first.reset();
  bool reopened = false;
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       !reopened && std::chrono::steady_clock::now() < deadline;) {
    third = std::make_unique<GatewayClient>(server_.port(), "/ws/v1/gateway/?ticket=" + ticket());
    reopened = third->open();
    if (!reopened) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(reopened) << "a closed socket frees its place";
}

// Two servers in one process hold separate gateways, and module state without the realtime module
// throws std::logic_error instead of returning one.
TEST(RealtimeGatewayState, EachRunningServiceHasItsOwnGateway) {
  TestServer one, two;
  Gateway& a = gateway(one.app().services());
  Gateway& b = gateway(two.app().services());
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&a.services(), &one.app().services());
  EXPECT_EQ(&b.services(), &two.app().services());
  ModuleState without_realtime;
  EXPECT_THROW(without_realtime.get<Gateway>(), std::logic_error);
}

// The idle limit is a setting so this runs in seconds; only frames from the client count.
TEST(RealtimeGatewayIdle, ClosesASocketThatSendsNothingForTheIdleTime) {
  // The configure hook shortens the idle limit to 2 s so the test runs in seconds.
  TestServer server{testing::TestServerOptions{.configure = [](Router&, Services& services) {
    services.settings.realtime_idle_timeout_seconds = 2;
  }}};
  HttpClient http{server.port()};
  std::string token = server.sign_in("idle@example.com", "Idle");
  auto onboarding =
      http.send_json(http::verb::post, "/api/v1/users/onboarding", json::object{}, token);
  ASSERT_EQ(onboarding.status, 200) << onboarding.body;
  const std::string workspace(onboarding.json().at("workspace_id").as_string());
  auto ticket = http.get("/api/v1/workspaces/" + workspace + "/realtime/ticket", token);
  GatewayClient client(server.port(), "/ws/v1/gateway/?ticket=" +
                                          std::string(ticket.json().at("ticket").as_string()));
  ASSERT_TRUE(client.open());

  // Pings every 200 ms keep the socket open well past the idle time...
  const auto busy_until = std::chrono::steady_clock::now() + 3s;
  // Three seconds of pings outlast the 2 s idle limit, so each ping must restart it.
  while (std::chrono::steady_clock::now() < busy_until) {
    client.send(json::object{{"v", 1}, {"type", "ping"}, {"payload", json::object{}}});
    ASSERT_EQ(client.expect().at("type"), "pong");
    std::this_thread::sleep_for(200ms);
  }
  // ...and silence closes it (the read ends with the socket, not the 20 s wait).
  EXPECT_FALSE(client.read(20s));
  EXPECT_TRUE(client.closed());
}

// The same route that works in the fixture answers 404 on a server with test mode off.
TEST_F(RealtimeGatewayTest, TestSwitchesAreClosedOutsideTestMode) {
  testing::TestServerOptions options;
  options.test_mode = false;
  TestServer plain(options);
  auto answer = testing::http_request(plain.port(), http::verb::post, "/__test/realtime/drop", "{}",
                                      {{"Content-Type", "application/json"}});
  EXPECT_EQ(answer.status, 404);
}

}  // namespace
}  // namespace nimbrel::service::realtime
