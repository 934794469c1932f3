#pragma once

// Shared by the messages tests: the rooms cast, gateway sockets subscribed to a room's chat
// stream, and reading chat events until a condition holds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/rooms/rooms_test_support.h"
#include "testing/gateway_client.h"

namespace nimbrel::service::messages::testing {

using rooms::testing::Person;
using service::testing::GatewayClient;
using service::testing::HttpClient;
using service::testing::HttpResult;

class MessagesFixture : public rooms::testing::RoomsFixture {
 protected:
  MessagesFixture() {
    // Fast, deterministic answers: no pauses between the steps of an answer.
    test_post("/__test/agent/pace",
              json::object{{"step_delay_ms", 0}, {"chunk_interval_ms", 1},
                           {"slow_chunk_interval_ms", 1}});
  }

  void test_post(const std::string& path, const json::object& body = {}) {
    HttpResult r = client.send_json(http::verb::post, path, body, "");
    ASSERT_EQ(r.status, 200) << path << ": " << r.body;
  }

  std::unique_ptr<GatewayClient> join_stream(const Person& who, const std::string& room) {
    HttpResult t = get("/api/v1/workspaces/" + workspace_id + "/realtime/ticket", who);
    EXPECT_EQ(t.status, 200) << t.body;
    auto socket = std::make_unique<GatewayClient>(
        server.port(), "/ws/v1/gateway/?ticket=" + std::string(t.json().at("ticket").as_string()));
    EXPECT_TRUE(socket->open());
    socket->send("subscribe", {{"stream_key", rooms::chat_stream_key(room)}});
    json::value ack = socket->expect();
    EXPECT_EQ(ack.at("payload").at("data").at("status"), "subscribed") << ack;
    return socket;
  }

  static void command(GatewayClient& socket, const std::string& room, const std::string& name,
                      json::object args) {
    socket.send("command", {{"name", name},
                            {"stream_key", rooms::chat_stream_key(room)},
                            {"args", std::move(args)}});
  }

  static void say(GatewayClient& socket, const std::string& room, const std::string& text,
                  const std::string& client_id, json::object extra = {}) {
    extra["message"] = text;
    extra["original_message_id"] = client_id;
    if (!extra.contains("file_paths")) extra["file_paths"] = json::array{};
    command(socket, room, "send_message", std::move(extra));
  }

  // A chat event's data (with "event"), or for a gateway error {"event": "gateway_error", ...}.
  static json::object next_event(GatewayClient& socket) {
    json::value frame = socket.expect();
    const auto& payload = frame.at("payload").as_object();
    if (frame.at("type") == "error") {
      json::object e = payload;
      e["event"] = "gateway_error";
      return e;
    }
    return payload.at("data").as_object();
  }

  // Events until (and with) the first one `done` accepts.
  static std::vector<json::object> events_until(
      GatewayClient& socket, const std::function<bool(const json::object&)>& done) {
    std::vector<json::object> out;
    for (int i = 0; i < 2000; ++i) {
      out.push_back(next_event(socket));
      if (done(out.back())) return out;
    }
    ADD_FAILURE() << "no end event";
    return out;
  }

  static std::function<bool(const json::object&)> is(const std::string& event,
                                                      const std::string& status = "") {
    return [event, status](const json::object& e) {
      return e.at("event") == event.c_str() &&
             (status.empty() || (e.contains("status") && e.at("status") == status.c_str()));
    };
  }

  static std::string str(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
  }

  // What `watched` received before a typing signal sent from `other` (another socket in the room):
  // everything already on its way to `watched` arrives before that signal. Reads that time out
  // leave a socket unusable, so "nothing more came" is shown this way.
  static std::vector<std::string> events_before_signal(GatewayClient& watched, GatewayClient& other,
                                                       const std::string& room) {
    command(other, room, "typing_stopped", {{"channel_id", room}, {"thread_root_id", "signal"}});
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
      json::object e = next_event(watched);
      if (str(e, "event") == "typing_stopped" && str(e, "thread_root_id") == "signal") break;
      names.push_back(str(e, "event") == "gateway_error" ? "gateway_error:" + str(e, "code")
                                                         : str(e, "event"));
    }
    return names;
  }

  json::object history(const std::string& room, const std::string& query, const Person& who) {
    HttpResult r = get("/api/v1/messages/" + room + "/history?" + query, who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().as_object();
  }

  static std::vector<std::string> ids_of(const json::object& page) {
    std::vector<std::string> ids;
    for (const auto& m : page.at("conversation").at("messages").as_array())
      ids.emplace_back(m.at("id").as_string());
    return ids;
  }
};

}  // namespace nimbrel::service::messages::testing
