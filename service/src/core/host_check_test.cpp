/*
 * Checks host_allowed against a table of Host headers and local endpoints, then checks through a
 * running TestServer that a foreign name is refused the same way on every kind of route and on a
 * WebSocket handshake.
 */
#include "core/host_check.h"

#include <gtest/gtest.h>

#include <boost/beast/websocket.hpp>

#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

using testing::HttpClient;
using testing::HttpResult;
using testing::TestServer;

// Builds the local endpoint a connection arrived at from an address literal and a port.
tcp::endpoint at(const char* address, unsigned short port) {
  return {asio::ip::make_address(address), port};
}

TEST(HostCheck, AcceptsOnlyNamesOfThisServer) {
  Settings settings;
  // One entry has no port and one has a port, so the table covers both ways an allowed_hosts entry
  // is matched.
  settings.allowed_hosts = {"chat.example.test", "proxy.example.test:8443"};
  settings.issuer = "https://id.example.test/";
  settings.public_url = "http://chat.example.org:8080";
  struct Case {
    std::string host;
    tcp::endpoint local;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:3000", at("127.0.0.1", 3000), true},
      {"localhost:3000", at("127.0.0.1", 3000), true},
      {"LOCALHOST:3000", at("127.0.0.1", 3000), true},
      {"[::1]:3000", at("::1", 3000), true},
      {"127.0.0.1:3000", at("::ffff:127.0.0.1", 3000), true},  // dual-stack listener
      {"192.168.1.5:3000", at("192.168.1.5", 3000), true},     // --allow-non-loopback on 0.0.0.0
      {"127.0.0.1:80", at("127.0.0.1", 80), true},
      {"127.0.0.1", at("127.0.0.1", 80), true},
      // A rebinding page keeps its own name, whatever it resolves to.
      {"evil.example:3000", at("127.0.0.1", 3000), false},
      {"127.0.0.1.nip.io:3000", at("127.0.0.1", 3000), false},
      {"localhost.evil.example:3000", at("127.0.0.1", 3000), false},
      {"localhost:3000", at("192.168.1.5", 3000), false},
      {"127.0.0.1:3001", at("127.0.0.1", 3000), false},
      {"127.0.0.1", at("127.0.0.1", 3000), false},
      {"10.0.0.9:3000", at("127.0.0.1", 3000), false},
      {"", at("127.0.0.1", 3000), false},
      {"127.0.0.1:3000/x", at("127.0.0.1", 3000), false},
      {"user@127.0.0.1:3000", at("127.0.0.1", 3000), false},
      {"127.0.0.1:", at("127.0.0.1", 3000), false},
      {"127.0.0.1:65536", at("127.0.0.1", 3000), false},
      {"[::1:3000", at("::1", 3000), false},
      // Configured names: any port when the entry has none, else exactly that port.
      {"chat.example.test", at("10.0.0.2", 3000), true},
      {"chat.example.test:9999", at("10.0.0.2", 3000), true},
      {"proxy.example.test:8443", at("10.0.0.2", 3000), true},
      {"proxy.example.test:443", at("10.0.0.2", 3000), false},
      {"proxy.example.test", at("10.0.0.2", 3000), false},
      {"id.example.test", at("10.0.0.2", 3000), true},
      {"id.example.test:443", at("10.0.0.2", 3000), true},
      {"id.example.test:80", at("10.0.0.2", 3000), false},
      {"chat.example.org:8080", at("10.0.0.2", 3000), true},
      {"chat.example.org", at("10.0.0.2", 3000), false},
  };
  // The trace names the host and address of any failing case, since a single test body runs every
  // case in the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " at " + c.local.address().to_string());
    EXPECT_EQ(host_allowed(c.host, c.local, settings), c.allowed);
  }
}

// The same refusal for the API, the sign-in page, test switches and socket upgrades, before
// anything else runs and without CORS headers.
TEST(HostCheck, RequestsForAForeignNameAreRefusedEverywhere) {
  TestServer server;
  const std::string own = "127.0.0.1:" + std::to_string(server.port());
  const std::string foreign = "rebound.example:" + std::to_string(server.port());
  // A valid bearer token is sent so the refusal below cannot come from missing authentication.
  std::string token = server.sign_in("host@example.test");
  // These targets cover the API, the sign-in page, the key set and a test switch, which take
  // different paths through the dispatcher.
  for (const std::string target :
       {"/api/v1/client-version", "/authorize?client_id=nimbrel-desktop", "/.well-known/jwks.json",
        "/__test/status/500"}) {
    SCOPED_TRACE(target);
    HttpResult refused =
        testing::http_request(server.port(), http::verb::get, target, "",
                              {{"Host", foreign},
                               {"Origin", "http://" + foreign},
                               {"Authorization", "Bearer " + token}});
    // 421 with HOST_NOT_ALLOWED is the answer the session gives for an unknown name before any
    // dispatcher work.
    EXPECT_EQ(refused.status, 421);
    EXPECT_EQ(refused.json().at("code").as_string(), "HOST_NOT_ALLOWED");
    // An Origin is sent, yet no CORS header comes back: the refusal is made before CORS is worked
    // out.
    EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "");
  }
  // Using the same port under its own address and under localhost shows that the refusal depends
  // on the name, not on the connection.
  HttpClient client(server.port());
  EXPECT_EQ(client.request(http::verb::get, "/api/v1/client-version", "", {{"Host", own}}).status,
            200);
  EXPECT_EQ(client
                .request(http::verb::get, "/api/v1/client-version", "",
                         {{"Host", "localhost:" + std::to_string(server.port())}})
                .status,
            200);

  asio::io_context io;
  beast::websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
  beast::websocket::response_type res;
  beast::error_code ec;
  // The ticket is never looked at, because the host check refuses the upgrade request first; the
  // handshake fails and the 421 response is still readable.
  ws.handshake(res, foreign, "/ws/v1/gateway/?ticket=x", ec);
  EXPECT_TRUE(ec);
  EXPECT_EQ(res.result_int(), 421u);
}

}  // namespace
}  // namespace nimbrel::service
