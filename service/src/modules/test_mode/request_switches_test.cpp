// The switches tests of every client layer rely on: failing chosen requests, reading back what
// was sent, and failing tickets of one kind.

#include <gtest/gtest.h>

#include "core/test_switches.h"
#include "testing/test_server.h"

namespace nimbrel::service::test_mode {
namespace {

using service::testing::http_request;
using service::testing::HttpClient;
using service::testing::HttpResult;
using service::testing::TestServer;

// The test calls path_pattern_matches directly, without checked_pattern, which lets it try a bare
// "**" with no leading slash. A single "*" stays inside one segment, while "**" spans slashes.
TEST(PathPatterns, MatchWithinSegmentsOrAcrossThem) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"/api/channels/*/meta", "/api/channels/abc/meta", true},
      {"/api/channels/*/meta", "/api/channels/a/b/meta", false},
      {"/api/channels/*", "/api/channels/abc/", true},
      {"/api/channels/**", "/api/channels/a/b/meta", true},
      {"/api/**/meta", "/api/channels/a/meta", true},
      {"/api/channels/*-x", "/api/channels/abc-x", true},
      {"/api/users", "/api/users/me", false},
      {"**", "/anything/at/all", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_pattern_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
  }
}

class RequestSwitches : public ::testing::Test {
 protected:
  // Sends a JSON body only when one is given, otherwise a plain request, and expects 200 from
  // every switch call.
  json::value call(http::verb method, const std::string& target, const json::value& body = {}) {
    HttpResult r = body.is_null() ? http_request(server.port(), method, target)
                                  : HttpClient(server.port()).send_json(method, target, body);
    EXPECT_EQ(r.status, 200) << target << " " << r.body;
    return r.json();
  }
  HttpResult me(const std::string& token) {
    return HttpClient(server.port()).get("/api/v1/users/me/workspaces", token);
  }

  // server is declared first, so it is built before the sign_in calls that set ann and bob.
  TestServer server;
  std::string ann = server.sign_in("ann@example.test", "Ann");
  std::string bob = server.sign_in("bob@example.test", "Bob");
};

// The rule's user is upper-case and its path has no /v1 while me() calls /api/v1/..., yet it still
// matches. So user e-mails are compared in lower case, and rules match the path without the
// version segment.
TEST_F(RequestSwitches, FailTheNthMatchingRequestOfOnePerson) {
  // Let Ann's first request through, then fail her next two with a body of our choosing.
  call(http::verb::post, "/__test/faults",
       json::object{{"method", "get"},
                    {"path", "/api/users/me/*"},
                    {"user", "ANN@example.test"},
                    {"skip", 1},
                    {"count", 2},
                    {"status", 200},
                    {"body", json::object{{"success", false}, {"message", "nope"}}}});
  EXPECT_EQ(me(bob).json().at("workspaces").as_array().size(), 1u);  // not Ann: untouched
  EXPECT_TRUE(me(ann).json().at("workspaces").is_array());           // skipped
  HttpResult failed = me(ann);
  // The fault answers 200 with success false, so a test can check that a client reads the body and
  // not only the status.
  EXPECT_EQ(failed.status, 200);
  EXPECT_EQ(failed.json(), json::parse(R"({"success":false,"message":"nope"})"));
  EXPECT_EQ(me(ann).json().at("message"), "nope");
  EXPECT_TRUE(me(ann).json().at("workspaces").is_array());  // spent
  // Four of Ann's requests matched (one skipped, two fired, one after the rule was spent) and
  // Bob's none, giving matched 4 and fired 2.
  json::value rules = call(http::verb::get, "/__test/faults");
  EXPECT_EQ(rules.at("faults").at(0).at("matched"), 4);
  EXPECT_EQ(rules.at("faults").at(0).at("fired"), 2);

  call(http::verb::delete_, "/__test/faults");
  EXPECT_TRUE(me(ann).json().at("workspaces").is_array());
}

TEST_F(RequestSwitches, DefaultErrorBodiesDroppedConnectionsAndDelays) {
  // Each rule has the default count of 1, so the 503 rule is spent before the drop rule is added,
  // and the drop rule before the delay rule.
  call(http::verb::post, "/__test/faults",
       json::object{{"path", "/api/users/me/workspaces"}, {"status", 503}});
  HttpResult failed = me(ann);
  EXPECT_EQ(failed.status, 503);
  // A status given without a body makes the fault answer with code TEST_FAULT.
  EXPECT_EQ(failed.json().at("code"), "TEST_FAULT");

  call(http::verb::post, "/__test/faults",
       json::object{{"path", "/api/users/me/workspaces"}, {"drop", true}});
  EXPECT_THROW(me(ann), std::exception);  // no answer at all

  call(http::verb::post, "/__test/faults",
       json::object{{"path", "/api/users/me/workspaces"}, {"delay_ms", 300}});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(me(ann).status, 200);
  // The 300 ms delay is checked against only 250 ms, leaving room for timer granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));

  struct Bad {
    const char* name;
    json::object rule;
  };
  // Each case trips one check in parse_rule: missing path, no effect, body without status, status
  // below 200, unknown verb and missing leading slash.
  const Bad bad[] = {
      {"no path", {{"status", 500}}},
      {"does nothing", {{"path", "/api/x"}}},
      {"body without status", {{"path", "/api/x"}, {"body", json::object{}}}},
      {"status out of range", {{"path", "/api/x"}, {"status", 99}}},
      {"unknown method", {{"path", "/api/x"}, {"status", 500}, {"method", "FETCH"}}},
      {"relative path", {{"path", "api/x"}, {"status", 500}}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(
        HttpClient(server.port()).send_json(http::verb::post, "/__test/faults", b.rule).status,
        400);
  }
}

TEST_F(RequestSwitches, TheRequestLogShowsWhatWasSentButNoCredentials) {
  // Starting from the current last_seq leaves out the sign-in requests the fixture made.
  int64_t since = call(http::verb::get, "/__test/requests").at("last_seq").as_int64();
  HttpClient client(server.port());
  client.request(http::verb::put, "/api/v1/channels/abc/meta?x=1&types=a&types=b",
                 R"({"name":"n"})",
                 {{"Authorization", "Bearer " + ann},
                  {"Content-Type", "application/json"},
                  {"X-Force-Refresh", "1"}});
  client.get("/api/v1/users/me/workspaces", bob);

  json::value log = call(http::verb::get, "/__test/requests?since=" + std::to_string(since) +
                                              "&path=/api/channels/**&user=ann@example.test");
  ASSERT_EQ(log.at("requests").as_array().size(), 1u) << log;
  const json::value& entry = log.at("requests").at(0);
  EXPECT_EQ(entry.at("method"), "PUT");
  EXPECT_EQ(entry.at("path"), "/api/v1/channels/abc/meta");
  EXPECT_EQ(entry.at("route_path"), "/api/channels/abc/meta");
  EXPECT_EQ(entry.at("query").at("x"), "1");
  EXPECT_EQ(entry.at("query").at("types"), json::parse(R"(["a","b"])"));
  EXPECT_EQ(entry.at("user_email"), "ann@example.test");
  EXPECT_EQ(entry.at("headers").at("x-force-refresh"), "1");
  // The Authorization header keeps only its scheme, and the check below finds Ann's token nowhere
  // in the serialized log.
  EXPECT_EQ(entry.at("headers").at("authorization"), "Bearer");
  EXPECT_EQ(entry.at("body").at("name"), "n");
  // The log records the status the server answered with, here 404.
  EXPECT_EQ(entry.at("status"), 404);
  EXPECT_EQ(json::serialize(log).find(ann), std::string::npos);

  json::value all = call(http::verb::get, "/__test/requests?since=" + std::to_string(since));
  EXPECT_EQ(all.at("requests").as_array().size(), 2u)
      << all;  // the switches' own calls are not logged
  // A reset clears the log but keeps counting, so an old "since" still means "after that".
  call(http::verb::post, "/__test/reset", json::object{});
  // The reset route moves the log out before rebuilding the switches and moves it back afterwards,
  // so only this call follows the old last_seq.
  me(ann);
  json::value after = call(
      http::verb::get, "/__test/requests?since=" + std::to_string(all.at("last_seq").as_int64()));
  EXPECT_EQ(after.at("requests").as_array().size(), 1u);
}

TEST_F(RequestSwitches, TicketFailuresAreCountedPerKind) {
  HttpClient client(server.port());
  std::string workspace(me(ann).json().at("active_workspace_id").as_string());
  auto gateway = [&] {
    return client.get("/api/v1/workspaces/" + workspace + "/realtime/ticket", ann).status;
  };
  auto stream = [&] {
    return client
        .send_json(http::verb::post, "/api/v1/notifications/sse/ticket", json::object{}, ann)
        .status;
  };
  // The stream and gateway failures are set together and then used in interleaved order, showing
  // that a gateway call never takes the stream's failure.
  call(http::verb::post, "/__test/fail-next-ticket",
       json::object{{"count", 2}, {"kind", "gateway"}});
  call(http::verb::post, "/__test/fail-next-ticket",
       json::object{{"count", 1}, {"kind", "stream"}});
  EXPECT_EQ(stream(), 503);
  EXPECT_EQ(stream(), 200);
  EXPECT_EQ(gateway(), 503);
  EXPECT_EQ(gateway(), 503);
  EXPECT_EQ(gateway(), 200);
  // An unknown kind is rejected with a 400.
  EXPECT_EQ(
      HttpClient(server.port())
          .send_json(http::verb::post, "/__test/fail-next-ticket", json::object{{"kind", "live"}})
          .status,
      400);
}

}  // namespace
}  // namespace nimbrel::service::test_mode
