// Answers from a model server: a small fake chat-completions endpoint on its own thread streams
// (or fails) the way such servers do, and the room sees the same events the scripts produce.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "modules/agent/agent_test_support.h"
#include "modules/agent/upstream.h"
#include "modules/messages/message_store.h"

namespace nimbrel::service::agent {
namespace {

using service::testing::TempDir;
using testing::AgentFixture;
using testing::kFullAnswer;

// One request as the fake endpoint received it.
struct Received {
  // The request path as sent, e.g. "/v1/chat/completions".
  std::string target;
  // The raw Authorization header; Beast gives an empty value when it is absent.
  std::string authorization;
  // Anything not a JSON object is recorded as an empty object.
  json::object body;
};

// What the fake endpoint does with a request: write whatever it likes to the socket.
using Reply = std::function<void(tcp::socket&)>;

// A minimal HTTP server on a loopback port that takes one connection at a time on its own thread:
// it reads a request, records it, hands the socket to the current Reply, then shuts the
// connection. Tests swap the reply between messages and inspect what arrived.
class FakeCompletions {
 public:
  // Port 0 lets the OS pick a free port; the acceptor is bound before the thread starts, so url()
  // is valid once construction ends and early connections wait in the backlog.
  FakeCompletions() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] { serve(); });
  }
  // stopping_ is set first so the loop exits once woken; a reply blocked reading its socket is
  // released by the shutdown; the poke connection completes the blocking accept; only then is the
  // thread joined.
  ~FakeCompletions() {
    stopping_ = true;
    // A reply still waiting on its connection gives up.
    if (int fd = current_fd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    boost::system::error_code ignored;
    // Wakes the blocking accept.
    tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }

  // The base ends in "/v1"; the service adds "/chat/completions", as the recorded target shows.
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/v1";
  }
  // Takes effect for the next accepted request; the serve thread copies reply_ under the same
  // lock.
  void reply_with(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // Returns a copy so the caller can read it while the serve thread keeps appending.
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // Write errors are ignored: if the service has hung up, the rest of the reply is simply lost.
  static void write(tcp::socket& s, std::string_view text) {
    boost::system::error_code ignored;
    asio::write(s, asio::buffer(text), ignored);
  }
  // No Content-Length: with Connection: close, the body ends when serve shuts the socket after the
  // reply returns.
  static void stream_header(tcp::socket& s) {
    write(s, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
  }
  // One server-sent event: "data: ", a JSON delta, and a blank line; delta("Hi") carries
  // {"choices":[{"delta":{"content":"Hi"}}]}.
  static std::string delta(std::string_view text) {
    return "data: " +
           json::serialize(json::object{
               {"choices",
                json::array{json::object{{"delta", json::object{{"content", text}}}}}}}) +
           "\n\n";
  }

 private:
  // Requests are handled strictly one after another; one that fails to read is dropped without
  // being recorded.
  void serve() {
    while (!stopping_) {
      tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      beast::flat_buffer buffer;
      http::request<http::string_body> req;
      http::read(socket, buffer, req, ec);
      if (ec) continue;
      Reply reply;
      {
        std::lock_guard lock(mutex_);
        boost::system::error_code parse_ec;
        // The error-code overload avoids a throw on a body that is not JSON.
        json::value body = json::parse(req.body(), parse_ec);
        received_.push_back({std::string(req.target()),
                             std::string(req[http::field::authorization]),
                             body.is_object() ? body.as_object() : json::object{}});
        // The reply is copied under the lock and run outside it, so reply_with and received never
        // wait on a slow or blocked reply.
        reply = reply_;
      }
      // The live socket is exposed to the destructor only while the reply runs.
      current_fd_ = socket.native_handle();
      // With no reply set, the request is recorded and the connection closed without a response.
      if (reply) reply(socket);
      current_fd_ = -1;
      // Closing the connection is what ends a streamed body that has no length.
      socket.shutdown(tcp::socket::shutdown_both, ec);
    }
  }

  // io_ must be declared before acceptor_, which is built on it in the initializer list; thread_
  // is started in the constructor body, after every member is initialized.
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  // Atomic because the destructor sets it from the test thread while serve reads it.
  std::atomic<bool> stopping_ = false;
  // -1 means no reply is running; the destructor reads it from another thread.
  std::atomic<int> current_fd_ = -1;
  // Guards reply_ and received_.
  std::mutex mutex_;
  Reply reply_;
  std::vector<Received> received_;
};

// Points the agent at a fresh fake server with a key file, then opens a thread room with a joined
// stream, as the script tests do.
class AgentUpstreamTest : public AgentFixture {
 protected:
  AgentUpstreamTest() {
    {
      // The inner block closes the stream, flushing the key to disk before the service gets its
      // path; the trailing newline does not reach the request, which carries "Bearer sk-test-123".
      std::ofstream key(keys.path() / "agent.key");
      key << "sk-test-123\n";
    }
    configure(fake.url(), "local-model", (keys.path() / "agent.key").string());
    room = create_room(owner, "agent-thread", /*thread=*/true);
    socket = join_stream(owner, room);
  }

  // Settings belong to the service's thread; change them there.
  void configure(std::string url, std::string model, std::string key_file) {
    std::promise<void> done;
    asio::post(server.app().io(), [&] {
      Settings& s = services().settings;
      s.agent_url = url;
      s.agent_model = model;
      s.agent_key_file = key_file;
      done.set_value();
    });
    done.get_future().wait();
  }

  // Members are destroyed in reverse: socket and room first, then fake, whose destructor stops its
  // thread, then the key directory.
  TempDir keys;
  FakeCompletions fake;
  std::string room;
  std::unique_ptr<messages::testing::GatewayClient> socket;
};

// The stream mixes a role-only first delta, a keep-alive comment line, an event split mid-JSON
// with CRLF ends, an empty final delta with finish_reason, and the [DONE] marker; only the two
// content deltas reach the answer.
TEST_F(AgentUpstreamTest, StreamedDeltasBecomeTheAnswerWithTheThreadAsContext) {
  fake.reply_with([](tcp::socket& s) {
    FakeCompletions::stream_header(s);
    FakeCompletions::write(s, "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n");
    FakeCompletions::write(s, FakeCompletions::delta("Hello"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FakeCompletions::write(s, ": keep-alive\r\n\r\n");
    // One event cut across two writes, with CRLF line ends.
    std::string second = FakeCompletions::delta(" **world**");
    second.replace(second.size() - 2, 2, "\r\n\r\n");
    // The first 15 bytes end inside the JSON, so the service must hold the partial line until the
    // rest arrives 20 ms later.
    FakeCompletions::write(s, second.substr(0, 15));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FakeCompletions::write(s, second.substr(15));
    FakeCompletions::write(s,
                           "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n");
    FakeCompletions::write(s, "data: [DONE]\n\n");
  });

  say(*socket, room, "Say hello", "1-0001");
  auto events = events_until(*socket, is("status_update", "idle"));
  EXPECT_EQ(shape(events), kFullAnswer);
  const std::string m = str(*find(events, "new_message", "user"), "id");
  std::string previous;
  for (const auto& e : events) {
    if (str(e, "event") != "ai_chunk_broadcast") continue;
    EXPECT_EQ(str(e, "triggering_message_id"), m);
    ASSERT_FALSE(e.at("messages_until_now").as_array().empty());
    EXPECT_TRUE(str(e, "content").starts_with(previous)) << e;
    previous = str(e, "content");
  }
  // Chunks accumulate: "Hello", then "Hello **world**".
  EXPECT_EQ(previous, "Hello **world**");
  EXPECT_EQ(str(*find(events, "ai_complete"), "full_response"), "Hello **world**");
  const json::object* answer = find(events, "new_message", "assistant");
  EXPECT_EQ(str(*answer, "thread_root_id"), m);
  EXPECT_EQ(answer->at("content").at(0).at("text"), "Hello **world**");

  // The second question goes with the first and its answer.
  say(*socket, room, "And again?", "1-0002");
  events_until(*socket, is("status_update", "idle"));
  auto requests = fake.received();
  ASSERT_EQ(requests.size(), 2u);
  const Received& second = requests[1];
  EXPECT_EQ(second.target, "/v1/chat/completions");
  EXPECT_EQ(second.authorization, "Bearer sk-test-123");
  EXPECT_EQ(second.body.at("model"), "local-model");
  EXPECT_EQ(second.body.at("stream"), true);
  std::vector<std::string> turns;
  for (const auto& t : second.body.at("messages").as_array()) {
    turns.push_back(std::string(t.at("role").as_string()) + ": " +
                    std::string(t.at("content").as_string()));
  }
  ASSERT_EQ(turns.size(), 4u) << json::serialize(second.body);
  EXPECT_TRUE(turns[0].starts_with("system: "));
  EXPECT_EQ(std::vector<std::string>(turns.begin() + 1, turns.end()),
            (std::vector<std::string>{"user: Say hello", "assistant: Hello **world**",
                                      "user: And again?"}));
}

// Each failure yields an error event with code agent_error and the client id, after at most one
// run of chunks, and stores no answer.
TEST_F(AgentUpstreamTest, UpstreamFailuresBecomeTheAgentErrorAndStoreNothing) {
  struct Case {
    std::string name;
    Reply reply;
    bool streamed_first;  // a chunk went out before the failure
    std::string error_contains;
  };
  const std::vector<Case> cases{
      {"server error",
       [](tcp::socket& s) {
         std::string body = R"({"error":{"message":"model not loaded"}})";
         FakeCompletions::write(s,
                                "HTTP/1.1 500 Internal Server Error\r\nContent-Type: "
                                "application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body);
       },
       false, "HTTP 500: model not loaded"},
      {"malformed line",
       [](tcp::socket& s) {
         // One good delta goes out, so a chunk precedes the error; the next data line is cut-off
         // JSON.
         FakeCompletions::stream_header(s);
         FakeCompletions::write(s, FakeCompletions::delta("Half an"));
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         FakeCompletions::write(s, "data: {\"choices\": [\n\n");
       },
       true, "could not read"},
      {"error event mid-stream",
       [](tcp::socket& s) {
         FakeCompletions::stream_header(s);
         // An error object arriving as a stream event fails the answer with its message.
         FakeCompletions::write(s, "data: {\"error\":{\"message\":\"context too long\"}}\n\n");
       },
       false, "context too long"},
      {"nobody listening", nullptr, false, "failed"},
  };
  int n = 0;
  std::vector<std::string> asked;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply) {
      fake.reply_with(c.reply);
    } else {
      // A port that was free a moment ago: the connection is refused.
      asio::io_context io;
      // Binding then closing the probe frees the port; configure moves the agent there with no
      // model or key, so this case must stay last.
      tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      const auto port = probe.local_endpoint().port();
      probe.close();
      configure("http://127.0.0.1:" + std::to_string(port), "", "");
    }
    const std::string client_id = "1-" + std::to_string(100 + n++);
    say(*socket, room, "Question " + c.name, client_id);
    auto events = events_until(*socket, is("status_update", "idle"));
    std::vector<std::string> expected{"message_accepted", "new_message:user",
                                      "status_update:pending", "status_update:thinking"};
    if (c.streamed_first) expected.push_back("ai_chunk_broadcast*");
    expected.push_back("error");
    expected.push_back("status_update:idle");
    EXPECT_EQ(shape(events), expected);
    const json::object* error = find(events, "error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(str(*error, "code"), "agent_error");
    EXPECT_EQ(str(*error, "original_message_id"), client_id);
    EXPECT_NE(str(*error, "error").find(c.error_contains), std::string::npos) << *error;
    // The configured key never appears in the error text shown to the room.
    EXPECT_EQ(str(*error, "error").find("sk-test"), std::string::npos);
    asked.push_back(str(*find(events, "new_message", "user"), "id"));
  }
  // Only the questions were stored.
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)), asked);
}

// A reply that ignores "stream" and sends one JSON completion must still produce an answer or an
// agent error.
TEST_F(AgentUpstreamTest, PlainJsonAnswersComeAsOneChunkOrAClearError) {
  // A server that ignores "stream" answers with one JSON completion; the body, not the content
  // type, tells it from an event stream.
  auto whole = [](std::string content_type, std::string body) -> Reply {
    // Captured by value because the Reply outlives this call; Content-Length lets the service read
    // exactly the body.
    return [content_type, body](tcp::socket& s) {
      FakeCompletions::write(
          s, "HTTP/1.1 200 OK\r\n" +
                 (content_type.empty() ? "" : "Content-Type: " + content_type + "\r\n") +
                 "Content-Length: " + std::to_string(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
    };
  };
  struct Case {
    std::string name;
    Reply reply;
    std::string answer;          // empty: the asker gets an error instead
    std::string error_contains;  // for an error
  };
  // Content given as text parts is joined, "Hello " and "again" giving "Hello again"; leading
  // spaces and a missing content type still parse; null content or no choices mean no text; a
  // truncated body cannot be read.
  const std::vector<Case> cases{
      {"message content",
       whole("application/json; charset=utf-8",
             R"({"id":"c1","object":"chat.completion","choices":[{"index":0,"message":)"
             R"({"role":"assistant","content":"Hello **world**"},"finish_reason":"stop"}]})"),
       "Hello **world**", ""},
      {"text parts, no content type",
       whole("", R"(  {"choices":[{"message":{"role":"assistant","content":)"
                 R"([{"type":"text","text":"Hello "},{"type":"text","text":"again"}]}}]})"),
       "Hello again", ""},
      {"no text", whole("application/json", R"({"choices":[{"message":{"content":null}}]})"), "",
       "without any text"},
      {"no choices", whole("application/json", R"({"choices":[]})"), "", "without any text"},
      {"error object", whole("application/json", R"({"error":{"message":"quota exceeded"}})"), "",
       "quota exceeded"},
      {"cut short", whole("application/json", R"({"choices":[{"message":)"), "", "could not read"},
  };
  int n = 0;
  std::vector<std::string> stored;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reply_with(c.reply);
    const std::string client_id = "1-" + std::to_string(200 + n++);
    say(*socket, room, "Question " + c.name, client_id);
    auto events = events_until(*socket, is("status_update", "idle"));
    stored.push_back(str(*find(events, "new_message", "user"), "id"));
    if (!c.answer.empty()) {
      EXPECT_EQ(shape(events), kFullAnswer);
      const json::object* chunk = find(events, "ai_chunk_broadcast");
      ASSERT_NE(chunk, nullptr);
      // The first chunk already holds the whole text.
      EXPECT_EQ(str(*chunk, "content"), c.answer);
      EXPECT_EQ(str(*find(events, "ai_complete"), "full_response"), c.answer);
      const json::object* answer = find(events, "new_message", "assistant");
      ASSERT_NE(answer, nullptr);
      EXPECT_EQ(answer->at("content").at(0).at("text"), c.answer.c_str());
      // stored interleaves question and answer ids in order, so history must match exactly.
      stored.push_back(str(*answer, "id"));
      continue;
    }
    // Failures here come before any chunk.
    EXPECT_EQ(shape(events), (std::vector<std::string>{
                                 "message_accepted", "new_message:user", "status_update:pending",
                                 "status_update:thinking", "error", "status_update:idle"}));
    const json::object* error = find(events, "error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(str(*error, "code"), "agent_error");
    EXPECT_NE(str(*error, "error").find(c.error_contains), std::string::npos) << *error;
  }
  // Answers were stored only where there was text.
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)), stored);
}

// Cancelling mid-stream must make the service close its upstream connection, not merely stop
// relaying.
TEST_F(AgentUpstreamTest, CancelClosesTheUpstreamRequest) {
  // Shared because the Reply is copied into the fake and runs on the serve thread; both sides
  // reach the same promise.
  auto closed = std::make_shared<std::promise<void>>();
  fake.reply_with([closed](tcp::socket& s) {
    FakeCompletions::stream_header(s);
    FakeCompletions::write(s, FakeCompletions::delta("Thinking about it"));
    // Waits for the service to hang up; a read that ends means it did.
    char byte;
    boost::system::error_code ec;
    s.read_some(asio::buffer(&byte, 1), ec);
    closed->set_value();
  });
  say(*socket, room, "Take your time", "1-0001");
  // Waiting for the first chunk ensures the upstream request is in flight when the cancel is sent.
  auto events = events_until(*socket, is("ai_chunk_broadcast"));
  const std::string m = str(*find(events, "new_message", "user"), "id");
  command(*socket, room, "cancel_message", {{"triggering_message_id", m}});
  EXPECT_EQ(str(next_event(*socket), "event"), "ai_cancelled");
  // The fake must see the hang-up within 5 s; afterwards nothing reaches the room and only the
  // question is stored.
  EXPECT_EQ(closed->get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(socket->read(std::chrono::milliseconds(200)).has_value());
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)),
            std::vector<std::string>{m});
}

// configured_upstream turns settings into a connection target and key, or throws runtime_error;
// each success is rendered as "tls host port target key".
TEST(UpstreamConfigTest, AddressesAndKeyFiles) {
  TempDir dir;
  auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name) << text;
    return (dir.path() / name).string();
  };
  // Spaces and the newline around the key are trimmed: "  sk-abc \n" gives "sk-abc".
  const std::string key = file("good.key", "  sk-abc \n");
  struct Case {
    std::string url;
    std::string key_file;
    std::string expected;  // "tls host port target key", or "error: <part of the text>"
  };
  // "/chat/completions" is appended to the path, https without a port uses 443, a bracketed IPv6
  // host loses its brackets, and a path already ending in "/chat/completions/" loses its trailing
  // slash; credentials or a query are refused as not a plain address.
  const std::vector<Case> cases{
      {"http://127.0.0.1:8080/v1", "", "0 127.0.0.1 8080 /v1/chat/completions "},
      {"https://api.example.com", key, "1 api.example.com 443 /chat/completions sk-abc"},
      {"http://[::1]:9000/v1/chat/completions/", "", "0 ::1 9000 /v1/chat/completions "},
      {"ftp://x/v1", "", "error: http:// or https://"},
      {"http://user:pw@h/v1", "", "error: plain address"},
      {"http://h/v1?x=1", "", "error: plain address"},
      {"http:///v1", "", "error: no valid host"},
      {"http://h", (dir.path() / "missing.key").string(), "error: cannot read"},
      {"http://h", file("empty.key", "\n \n"), "error: is empty"},
      {"http://h", file("two.key", "a\nb\n"), "error: one line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.key_file);
    Settings s;
    s.agent_url = c.url;
    s.agent_key_file = c.key_file;
    try {
      auto u = configured_upstream(s);
      ASSERT_TRUE(u.has_value());
      // std::to_string turns the tls flag into "0" or "1".
      EXPECT_EQ(
          std::to_string(u->tls) + " " + u->host + " " + u->port + " " + u->target + " " + u->key,
          c.expected);
    } catch (const std::runtime_error& e) {
      ASSERT_TRUE(c.expected.starts_with("error: ")) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected.substr(7)), std::string::npos) << e.what();
      // A failing key file must not leak a key into the message.
      EXPECT_EQ(std::string(e.what()).find("sk-"), std::string::npos);
    }
  }
  // Default settings give no upstream at all rather than an error.
  EXPECT_FALSE(configured_upstream(Settings{}).has_value());
}

}  // namespace
}  // namespace nimbrel::service::agent
