/*
 * Exercises the HTTP stack end to end through a TestServer on a real port. It covers CORS,
 * versioned paths, JSON error bodies, token checks, body limits, event streams, WebSockets, the
 * connection limit, persistence across restart and the test-only switches. add_probe_routes
 * installs routes that exist only here, so framework behaviour can be driven directly. Most checks
 * go through HttpClient. Several write raw bytes to a socket where the client would hide the
 * behaviour under test: non-HTTP input, chunked uploads, and reading an event stream until the
 * server closes it.
 */
#include <gtest/gtest.h>

#include <boost/beast/websocket.hpp>
#include <sstream>
#include <thread>

#include "auth/jwt.h"
#include "core/request_context.h"
#include "core/streams.h"
#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

using testing::HttpClient;
using testing::HttpResult;
using testing::TestServer;
using testing::TestServerOptions;

// Routes that exist only in these tests, to drive the framework's own behaviour.
void add_probe_routes(Router& router, Services&) {
  // Parses the body, then validates fields, then loads the user, so body errors come before the
  // user check.
  router.post("/api/probe", [](RequestContext& ctx) {
    json::object in = ctx.json_object();
    json::object out;
    out["name"] = require_string(in, "name");
    // A missing count defaults to 0; a string count is a 400.
    out["count"] = optional_int(in, "count").value_or(0);
    out["user"] = ctx.require_user().id;
    return json_ok(out);
  });
  // Throws a non-HTTP exception whose message must not reach the client. Called without a token it
  // still answers 401, which shows authentication runs before the handler.
  router.get("/api/probe/boom",
             [](RequestContext&) -> Response { throw std::runtime_error("secret detail"); });
  router.sse("/api/probe/stream",
             [](RequestContext& ctx, SseStream& sse) -> asio::awaitable<void> {
               // With Auth::none no bearer is checked. The handler checks the ticket itself and
               // can still refuse with a JSON error, because start has not yet sent the
               // event-stream headers.
               if (ctx.query_value("ticket") != "good") {
                 co_await sse.reject(http::status::unauthorized, "INVALID_TICKET",
                                     "Invalid ticket");
                 co_return;
               }
               co_await sse.start();
               // The data contains a newline, so it must go out as two data lines; the stream test
               // below looks for exactly that framing, with the id first.
               co_await sse.send("hello", "{\"a\":1}\nline2", "7");
             },
             {.auth = Auth::none});
  // Echoes one message back as text and then closes normally.
  router.websocket("/ws/echo/", [](RequestContext&, WebSocketUpgrade& up) -> asio::awaitable<void> {
    auto ws = co_await up.accept();
    beast::flat_buffer buf;
    co_await ws->async_read(buf, asio::use_awaitable);
    ws->text(true);
    co_await ws->async_write(buf.data(), asio::use_awaitable);
    co_await ws->async_close(beast::websocket::close_code::normal, asio::use_awaitable);
  });
}

class ServerHttp : public ::testing::Test {
 protected:
  // The server is declared before the client, so it is constructed first and port() is valid when
  // the client is built.
  TestServer server{TestServerOptions{.configure = add_probe_routes}};
  HttpClient client{server.port()};
};

TEST_F(ServerHttp, CorsForAllowedOriginsOnly) {
  // A preflight from an allowed origin gets 204 with that origin echoed and credentials allowed,
  // and the allowed headers must cover everything the client sends.
  HttpResult pre =
      client.request(http::verb::options, "/api/v1/users", "",
                     {{"Origin", "app://localhost"},
                      {"Access-Control-Request-Method", "PUT"},
                      {"Access-Control-Request-Headers", "authorization,content-type"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.header("Access-Control-Allow-Origin"), "app://localhost");
  EXPECT_EQ(pre.header("Access-Control-Allow-Credentials"), "true");
  for (const char* h : {"Authorization", "Content-Type", "Cache-Control", "X-Force-Refresh",
                        "sentry-trace", "baggage"}) {
    EXPECT_NE(pre.header("Access-Control-Allow-Headers").find(h), std::string::npos) << h;
  }
  EXPECT_NE(pre.header("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);

  // A preflight from an origin that is not allowed is refused with a JSON 403 and no allow-origin
  // header.
  HttpResult foreign = client.request(
      http::verb::options, "/api/users", "",
      {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "PUT"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(foreign.header("Access-Control-Allow-Origin"), "");
  EXPECT_EQ(foreign.json().at("code").as_string(), "ORIGIN_NOT_ALLOWED");

  // Ordinary requests echo an allowed origin and add Vary: Origin; an origin that is not allowed
  // gets no allow-origin header.
  HttpResult get = client.request(http::verb::get, "/api/client-version", "",
                                  {{"Origin", "http://localhost:8081"}});
  EXPECT_EQ(get.header("Access-Control-Allow-Origin"), "http://localhost:8081");
  EXPECT_NE(get.header("Vary").find("Origin"), std::string::npos);
  HttpResult get_foreign = client.request(http::verb::get, "/api/client-version", "",
                                          {{"Origin", "https://evil.example"}});
  EXPECT_EQ(get_foreign.header("Access-Control-Allow-Origin"), "");
}

TEST_F(ServerHttp, ExtraOriginsComeFromTheCommandLine) {
  // extra_origins widen the allowed set for that server only.
  TestServer other{TestServerOptions{.extra_origins = {"http://127.0.0.1:9999"}}};
  HttpResult r = testing::http_request(other.port(), http::verb::get, "/api/client-version", "",
                                       {{"Origin", "http://127.0.0.1:9999"}});
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "http://127.0.0.1:9999");
}

TEST_F(ServerHttp, VersionedPathsAndJsonErrorsForUnknownRoutes) {
  // The body must be identical without a version, with one, and with one plus a trailing slash.
  std::string plain = client.get("/api/client-version").body;
  EXPECT_EQ(client.get("/api/v1/client-version").body, plain);
  EXPECT_EQ(client.get("/api/v2/client-version/").body, plain);
  EXPECT_NE(plain.find("\"data\""), std::string::npos);

  struct Case {
    http::verb method;
    std::string target;
    int status;
    std::string code;
  };
  // Every failure must be JSON with both code and error strings, including a bad query escape and
  // a plain GET on a WebSocket route. The boom route gives 401 because the missing token is
  // checked before its handler throws.
  const std::vector<Case> cases = {
      {http::verb::get, "/api/nothing-here", 404, "NOT_FOUND"},
      {http::verb::get, "/", 404, "NOT_FOUND"},
      {http::verb::delete_, "/api/client-version", 405, "METHOD_NOT_ALLOWED"},
      {http::verb::get, "/api/%zz", 400, "BAD_REQUEST"},
      {http::verb::get, "/api/client-version?a=%", 400, "BAD_REQUEST"},
      {http::verb::get, "/ws/echo/", 426, "UPGRADE_REQUIRED"},
      {http::verb::get, "/api/probe/boom", 401, "NOT_AUTHENTICATED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    HttpResult r = client.request(c.method, c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.json().at("code").as_string(), c.code);
    EXPECT_TRUE(r.json().at("error").is_string());
  }
  // The 405 names the allowed methods in Allow.
  EXPECT_EQ(client.request(http::verb::delete_, "/api/client-version").header("Allow"), "GET");
}

TEST_F(ServerHttp, BadInputGetsJson4xxAndTheServerCarriesOn) {
  std::string token = server.sign_in("probe@example.test");
  // A negative lifetime yields a token that expired five minutes ago.
  std::string expired = server.access_token("probe@example.test", "", -std::chrono::minutes(5));
  json::object alien_claims{{"iss", server.origin() + "/"},
                            {"aud", "https://api.nimbrel.local"},
                            {"sub", "x"},
                            {"email", "x@example.test"},
                            {"exp", unix_seconds(std::chrono::system_clock::now()) + 600}};
  // Signed by a freshly generated key the server does not hold, so the signature check must reject
  // it.
  std::string alien = sign_jwt(RsaKey::generate(), alien_claims);
  const std::string json_type = "application/json";

  struct Case {
    std::string name;
    std::string body;
    std::string content_type;
    std::string auth;
    int status;
    std::string code;
  };
  // Runs from the valid request through each way of failing; the deep nesting case trips the
  // 64-level limit in json_body.
  const std::vector<Case> cases = {
      {"valid", R"({"name":"n","count":2})", json_type, "Bearer " + token, 200, ""},
      {"malformed json", R"({"name":)", json_type, "Bearer " + token, 400, "INVALID_JSON"},
      {"not an object", R"(["name"])", json_type, "Bearer " + token, 400, "INVALID_JSON"},
      {"wrong type", R"({"name":5})", json_type, "Bearer " + token, 400, "VALIDATION_ERROR"},
      {"wrong int type", R"({"name":"n","count":"2"})", json_type, "Bearer " + token, 400,
       "VALIDATION_ERROR"},
      {"missing field", R"({})", json_type, "Bearer " + token, 400, "VALIDATION_ERROR"},
      {"deep nesting", std::string(100, '[') + std::string(100, ']'), json_type, "Bearer " + token,
       400, "INVALID_JSON"},
      {"wrong content type", R"({"name":"n"})", "text/plain", "Bearer " + token, 415,
       "UNSUPPORTED_MEDIA_TYPE"},
      {"no token", R"({"name":"n"})", json_type, "", 401, "NOT_AUTHENTICATED"},
      {"not bearer", R"({"name":"n"})", json_type, "Basic abc", 401, "INVALID_TOKEN"},
      {"garbage token", R"({"name":"n"})", json_type, "Bearer abc.def.ghi", 401, "INVALID_TOKEN"},
      {"foreign key", R"({"name":"n"})", json_type, "Bearer " + alien, 401, "INVALID_TOKEN"},
      {"expired", R"({"name":"n"})", json_type, "Bearer " + expired, 401, "TOKEN_EXPIRED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Headers h{{"Content-Type", c.content_type}};
    if (!c.auth.empty()) h.emplace_back("Authorization", c.auth);
    // These requests share one client, so every error response must leave it able to send the next
    // request.
    HttpResult r = client.request(http::verb::post, "/api/probe", c.body, h);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (!c.code.empty()) {
      EXPECT_EQ(r.json().at("code").as_string(), c.code);
    }
  }
  // The client's session-ending rules read these texts.
  HttpResult exp = client.request(http::verb::post, "/api/probe", "{}",
                                  {{"Authorization", "Bearer " + expired}});
  // The exact text for an expired token is checked, not only its code.
  EXPECT_EQ(exp.json().at("error").as_string(), "Signature has expired.");
  HttpResult bad =
      client.request(http::verb::post, "/api/probe", "{}", {{"Authorization", "Bearer abc"}});
  EXPECT_NE(std::string(bad.json().at("error").as_string()).find("Please log in again."),
            std::string::npos);

  // A handler's exception becomes a 500 whose body leaves out the exception message.
  HttpResult boom = client.get("/api/probe/boom", token);
  EXPECT_EQ(boom.status, 500);
  EXPECT_EQ(boom.body.find("secret detail"), std::string::npos) << "internals stay in the log";

  // Oversized bodies are refused before they are read, on their own connection.
  HttpResult big = testing::http_request(
      server.port(), http::verb::post, "/api/probe", std::string(1024 * 1024 + 1, ' '),
      {{"Content-Type", json_type}, {"Authorization", "Bearer " + token}});
  // One byte over the default 1 MiB body_limit gives 413 PAYLOAD_TOO_LARGE.
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.json().at("code").as_string(), "PAYLOAD_TOO_LARGE");

  // A request that is not HTTP at all.
  asio::io_context io;
  tcp::socket raw(io);
  raw.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
  // Bytes that do not parse as a request line get a 400 whose body still names BAD_REQUEST.
  asio::write(raw, asio::buffer(std::string("NOT HTTP AT ALL\r\n\r\n")));
  beast::flat_buffer buf;
  http::response<http::string_body> res;
  http::read(raw, buf, res);
  EXPECT_EQ(res.result_int(), 400u);
  EXPECT_NE(res.body().find("BAD_REQUEST"), std::string::npos);

  // After all of the above, ordinary requests and a new authenticated POST must still succeed.
  EXPECT_EQ(client.get("/api/client-version").status, 200);
  EXPECT_EQ(client.send_json(http::verb::post, "/api/probe", json::object{{"name", "again"}}, token)
                .status,
            200);
}

// A chunked body declares no length, so the limit can only be enforced while reading it.
TEST_F(ServerHttp, ChunkedBodyOverTheLimitGets413Json) {
  std::string token = server.sign_in("chunks@example.test");
  // Sends a chunked POST of total bytes by hand and then reads the response. Write errors stop the
  // upload without failing, so the response must still be readable after the server cuts the
  // upload short.
  auto send_chunked = [&](std::size_t total) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
    std::string head =
        "POST /api/probe HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nOrigin: app://localhost\r\nContent-Type: application/json\r\nAuthorization: Bearer " +
        token + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    asio::write(s, asio::buffer(head));
    // A valid JSON object padded with blanks, in 64 KiB chunks.
    std::string body = "{\"name\":\"n\"}" + std::string(total - 12, ' ');
    beast::error_code ec;
    for (std::size_t at = 0; at < body.size() && !ec; at += 65536) {
      std::string piece = body.substr(at, 65536);
      std::ostringstream chunk;
      // Chunk framing is the size in hex, CRLF, the data, then CRLF; the zero-size closing chunk
      // follows the loop.
      chunk << std::hex << piece.size() << "\r\n" << piece << "\r\n";
      asio::write(s, asio::buffer(chunk.str()), ec);
    }
    if (!ec) asio::write(s, asio::buffer(std::string("0\r\n\r\n")), ec);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(s, buf, res, ec);
    EXPECT_FALSE(ec) << ec.message();
    return res;
  };
  auto small = send_chunked(1000);
  EXPECT_EQ(small.result_int(), 200u) << small.body();

  auto big = send_chunked(1024 * 1024 + 1);
  // The 413 arrives mid-upload and still carries the allow-origin header, so a browser client can
  // read it.
  EXPECT_EQ(big.result_int(), 413u);
  EXPECT_EQ(json::parse(big.body()).at("code"), "PAYLOAD_TOO_LARGE");
  EXPECT_EQ(big[http::field::access_control_allow_origin], "app://localhost");
  EXPECT_EQ(client.get("/api/client-version").status, 200) << "the server carries on";
}

TEST_F(ServerHttp, DataSurvivesARestart) {
  std::string token = server.sign_in("keep@example.test", "Keep Me");
  std::string id = std::string(
      client.request(http::verb::put, "/api/users", "", {{"Authorization", "Bearer " + token}})
          .json()
          .at("user")
          .at("id")
          .as_string());
  // The key id captured before restart is compared afterwards, so the signing key must persist
  // along with the data.
  auto key_id = server.app().services().signing_key.key_id();
  server.restart();
  EXPECT_EQ(server.app().services().signing_key.key_id(), key_id);
  HttpClient after(server.port());
  // Tokens carry the issuer (our origin); mint a fresh one for the new port.
  std::string again = server.access_token("keep@example.test", "Keep Me");
  // PUT /api/users for the same identity must return the id and name stored before the restart.
  HttpResult r =
      after.request(http::verb::put, "/api/users", "", {{"Authorization", "Bearer " + again}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json().at("user").at("id").as_string(), id);
  EXPECT_EQ(r.json().at("user").at("name").as_string(), "Keep Me");
}

TEST_F(ServerHttp, EventStreamsAndWebSocketsRunThroughTheRouter) {
  // A bad ticket is refused as ordinary JSON before any event stream starts.
  HttpResult refused = client.get("/api/v1/probe/stream?ticket=bad");
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.json().at("code").as_string(), "INVALID_TICKET");

  // Read a stream to its end with a plain socket; the handler closes after one event.
  asio::io_context io;
  tcp::socket s(io);
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
  asio::write(s,
              asio::buffer("GET /api/probe/stream?ticket=good HTTP/1.1\r\nHost: 127.0.0.1:" +
                           std::to_string(server.port()) + "\r\nOrigin: app://localhost\r\n\r\n"));
  std::string all;
  beast::error_code ec;
  // Reads until the server closes the connection, which happens when the handler returns after its
  // one event.
  for (;;) {
    char chunk[1024];
    std::size_t n = s.read_some(asio::buffer(chunk), ec);
    if (ec) break;
    all.append(chunk, n);
  }
  EXPECT_NE(all.find("Content-Type: text/event-stream"), std::string::npos) << all;
  EXPECT_NE(all.find("Access-Control-Allow-Origin: app://localhost"), std::string::npos);
  // A data value with a newline becomes one data line per text line, after the id and event lines,
  // ended by a blank line.
  EXPECT_NE(all.find("id: 7\nevent: hello\ndata: {\"a\":1}\ndata: line2\n\n"), std::string::npos)
      << all;

  // Despite Auth::none and a good ticket, an origin that is not allowed gets 403.
  HttpResult foreign = client.request(http::verb::get, "/api/probe/stream?ticket=good", "",
                                      {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.status, 403);

  beast::websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
  ws.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& req) {
    req.set(http::field::origin, "app://localhost");
  }));
  // The versioned path /ws/v1/echo/ reaches the /ws/echo/ route.
  ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/ws/v1/echo/");
  ws.write(asio::buffer(std::string("ping")));
  beast::flat_buffer buf;
  ws.read(buf);
  EXPECT_EQ(beast::buffers_to_string(buf.data()), "ping");

  beast::websocket::stream<tcp::socket> evil(io);
  evil.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
  evil.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& req) {
    req.set(http::field::origin, "https://evil.example");
  }));
  beast::websocket::response_type res;
  // The handshake fails, and the 403 response is read into res.
  evil.handshake(res, "127.0.0.1:" + std::to_string(server.port()), "/ws/echo/", ec);
  EXPECT_TRUE(ec);
  EXPECT_EQ(res.result_int(), 403u);
}

TEST(ConnectionLimit, ConnectionsBeyondTheLimitGet503UntilOneCloses) {
  // The configure hook lowers max_connections to 3 for this server.
  TestServer server{TestServerOptions{
      .configure = [](Router&, Services& s) { s.settings.max_connections = 3; }}};
  std::vector<std::unique_ptr<HttpClient>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(std::make_unique<HttpClient>(server.port()));
    ASSERT_EQ(open.back()->get("/api/v1/client-version").status, 200);
  }
  // A fourth connection, while three clients hold theirs, gets the fixed 503 with Retry-After: 1.
  HttpResult refused = testing::http_request(server.port(), http::verb::get, "/api/v1/client-version");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.json().at("code").as_string(), "TOO_MANY_CONNECTIONS");
  EXPECT_EQ(refused.header("Retry-After"), "1");
  EXPECT_EQ(open[0]->get("/api/v1/client-version").status, 200) << "open ones keep working";

  // Destroying a client closes its connection, but the place frees only when the server's session
  // coroutine ends, so the loop retries for up to five seconds.
  open.erase(open.begin());
  int status = 0;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       status != 200 && std::chrono::steady_clock::now() < deadline;) {
    status = testing::http_request(server.port(), http::verb::get, "/api/v1/client-version").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 200) << "a closed connection frees its place";
}

TEST(TestSwitches, OnlyInTestModeFromLoopback) {
  TestServer off{TestServerOptions{.test_mode = false}};
  // Without test mode the switch route answers a plain 404.
  EXPECT_EQ(off.post_json("/__test/delay", json::object{{"ms", 10}}).status, 404);

  TestServer on;
  std::string token = on.sign_in("sw@example.test");
  HttpClient c(on.port());
  // The fault is set with a differently cased email yet applies to this user, and it affects only
  // the next request.
  ASSERT_EQ(on.post_json("/__test/auth-fault", json::object{{"email", "SW@example.test"},
                                                            {"fault", "email_claim_missing"}})
                .status,
            200);
  HttpResult r = c.get("/api/client-version", token);
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.json().at("code").as_string(), "EMAIL_CLAIM_MISSING");
  EXPECT_EQ(c.get("/api/client-version", token).status, 200) << "only the next request";

  // session_ended makes the next request fail with the log-in-again text.
  on.post_json("/__test/auth-fault",
               json::object{{"email", "sw@example.test"}, {"fault", "session_ended"}});
  r = c.request(http::verb::put, "/api/users", "", {{"Authorization", "Bearer " + token}});
  EXPECT_EQ(r.status, 401);
  EXPECT_NE(std::string(r.json().at("error").as_string()).find("Please log in again."),
            std::string::npos);

  // An unknown fault name is a 400.
  EXPECT_EQ(on.post_json("/__test/auth-fault", json::object{{"email", "a@b.c"}, {"fault", "nope"}})
                .status,
            400);

  // The delay switch slows the following request by at least 300 ms; reset then clears the
  // switches.
  on.post_json("/__test/delay", json::object{{"ms", 300}});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.get("/api/client-version").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  on.post_json("/__test/reset", json::object{});
}

}  // namespace
}  // namespace nimbrel::service
