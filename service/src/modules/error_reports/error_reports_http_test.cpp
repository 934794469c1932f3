/*
 * Drives the error-report envelope route over HTTP the way a browser reporting client does, and
 * reads back what was kept through the test-only listing. A fixture fetches the DSN from that
 * listing and slices out its public key, which each request then presents in the query, an auth
 * header or the envelope's own dsn. One test walks the accepted path with CORS and preflight, one
 * walks every refusal with its status and JSON code, and one shows reports are still accepted but
 * the listing is gone outside test mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/url.h"
#include "modules/error_reports/report_envelope.h"
#include "testing/test_server.h"

namespace nimbrel::service::error_reports {
namespace {

using testing::HttpClient;
using testing::HttpResult;
using testing::TestServer;

// An envelope as the browser reporting client writes it: no item lengths, no closing newline.
std::string browser_envelope(const std::string& dsn = "") {
  // The optional dsn goes into the envelope header, where the route looks for a key when the
  // request itself carries none.
  json::object header{{"event_id", "0123456789abcdef0123456789abcdef"},
                      {"sent_at", "2026-01-23T10:00:00.000Z"},
                      {"sdk", {{"name", "sentry.javascript.react"}, {"version", "11.27.0"}}}};
  if (!dsn.empty()) header["dsn"] = dsn;
  json::object event{
      {"exception", {{"values", json::array{{{"type", "Error"}, {"value", "boom"}}}}}},
      {"request",
       {{"url", "http://127.0.0.1/stream?ticket=[Filtered]"},
        {"headers", {{"Authorization", "[Filtered]"}}}}}};
  // Three lines: the envelope header, an item header without a length (so its payload is the rest
  // of the input), and the event.
  return json::serialize(header) + "\n" + R"({"type":"event"})" + "\n" + json::serialize(event);
}

class ErrorReportsHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpResult listing = client.get("/__test/error-reports");
    ASSERT_EQ(listing.status, 200) << listing.body;
    dsn = std::string(listing.json().at("dsn").as_string());
    auto key = dsn.substr(7, dsn.find('@') - 7);  // after "http://"
    public_key = key;
  }

  json::array reports() {
    return client.get("/__test/error-reports").json().at("reports").as_array();
  }

  TestServer server;
  HttpClient client{server.port()};
  std::string dsn;
  std::string public_key;
};

TEST_F(ErrorReportsHttp, AcceptsBrowserEnvelopesAtTheDsnAndKeepsThemParsed) {
  // The DSN names this server's own port and project 1, so a client configured with it reports
  // here.
  EXPECT_EQ(dsn, "http://" + public_key + "@127.0.0.1:" + std::to_string(server.port()) + "/1");
  EXPECT_EQ(public_key.size(), 32u);

  // The browser client's own request: query auth, text/plain, from the app's origin.
  const std::string target = "/api/1/envelope/?sentry_key=" + public_key +
                             "&sentry_version=7&sentry_client=sentry.javascript.react%2F11.27.0";
  HttpResult r =
      client.request(http::verb::post, target, browser_envelope(),
                     {{"Content-Type", "text/plain;charset=UTF-8"}, {"Origin", "app://localhost"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{}");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  // The allowed app origin is echoed back for CORS.
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "app://localhost");
  EXPECT_NE(r.header("Access-Control-Expose-Headers").find("X-Sentry-Rate-Limits"),
            std::string::npos);

  // The preflight carries no key and no body, and still gets 204 with the same allowed origin.
  HttpResult preflight =
      client.request(http::verb::options, "/api/1/envelope/", "",
                     {{"Origin", "app://localhost"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "app://localhost");

  json::array kept = reports();
  ASSERT_EQ(kept.size(), 1u);
  const json::object& report = kept[0].as_object();
  EXPECT_EQ(report.at("project_id"), "1");
  EXPECT_TRUE(report.at("received_at").is_string());
  EXPECT_EQ(report.at("header").at("sdk").at("version"), "11.27.0");
  const json::value& item = report.at("items").at(0);
  EXPECT_EQ(item.at("header").at("type"), "event");
  // The payload is kept as parsed JSON, so nested fields such as the filtered header can be read
  // back.
  EXPECT_EQ(item.at("payload").at("request").at("headers").at("Authorization"), "[Filtered]");

  HttpResult cleared = client.request(http::verb::delete_, "/__test/error-reports");
  // Clearing reports how many it dropped, here the one envelope sent.
  EXPECT_EQ(cleared.json().at("cleared"), 1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(ErrorReportsHttp, RefusesWithJsonErrorsAndKeepsOnlyAcceptedEnvelopes) {
  const std::string good = browser_envelope();
  const std::string path = "/api/1/envelope/";
  const std::string with_key = path + "?sentry_key=" + public_key;
  struct Case {
    std::string name;
    std::string target;
    std::string body;
    testing::Headers headers;
    int status;
    std::string code;
  };
  // The first three cases are accepted through the other key places and the other path form; the
  // rest each fail one check, with the good envelope unless the body is what is under test.
  const std::vector<Case> cases = {
      {"auth header",
       path,
       good,
       {{"X-Sentry-Auth", "Sentry sentry_version=7, sentry_key=" + public_key}},
       200,
       ""},
      {"dsn in the envelope", path, browser_envelope(dsn), {}, 200, ""},
      {"no closing slash", "/api/1/envelope?sentry_key=" + public_key, good, {}, 200, ""},
      {"no key", path, good, {}, 401, "MISSING_KEY"},
      {"wrong key", path + "?sentry_key=0000", good, {}, 403, "INVALID_KEY"},
      {"wrong key in auth header",
       path,
       good,
       {{"X-Sentry-Auth", "Sentry sentry_key=nope"}},
       403,
       "INVALID_KEY"},
      {"wrong key in the envelope",
       path,
       browser_envelope("http://nope@127.0.0.1/1"),
       {},
       403,
       "INVALID_KEY"},
      {"unknown project",
       "/api/2/envelope/?sentry_key=" + public_key,
       good,
       {},
       404,
       "PROJECT_NOT_FOUND"},
      {"foreign origin",
       with_key,
       good,
       {{"Origin", "https://evil.example"}},
       403,
       "ORIGIN_NOT_ALLOWED"},
      {"compressed", with_key, good, {{"Content-Encoding", "gzip"}}, 415, "UNSUPPORTED_ENCODING"},
      {"empty body", with_key, "", {}, 400, "INVALID_ENVELOPE"},
      {"not an envelope", with_key, "hello world", {}, 400, "INVALID_ENVELOPE"},
      {"truncated item",
       with_key,
       "{}\n{\"type\":\"event\",\"length\":99}\n{}",
       {},
       400,
       "INVALID_ENVELOPE"},
      {"bad percent-encoding", path + "?sentry_key=%zz", good, {}, 400, "BAD_REQUEST"},
      {"too large",
       with_key,
       std::string(kMaxEnvelopeBytes + 1, 'x'),
       {},
       413,
       "PAYLOAD_TOO_LARGE"},
  };
  // Counts accepted cases, since each of them adds one report that the final listing must show.
  std::size_t accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refusals before the body is read close the connection: one connection per case.
    HttpResult r =
        testing::http_request(server.port(), http::verb::post, c.target, c.body, c.headers);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status == 200) {
      ++accepted;
      continue;
    }
    // Every refusal is a JSON body with a machine code and a non-empty text.
    EXPECT_EQ(r.json().at("code"), json::value(c.code));
    EXPECT_FALSE(r.json().at("error").as_string().empty());
  }
  EXPECT_EQ(reports().size(), accepted);
}

TEST(ErrorReportsOutsideTestMode, AcceptsReportsButHidesThem) {
  TestServer server{testing::TestServerOptions{.test_mode = false}};
  // Outside test mode the listing cannot supply the key, so it is read from the server's settings.
  const std::string key = server.app().services().settings.error_report_public_key;
  EXPECT_EQ(testing::http_request(server.port(), http::verb::post,
                                  "/api/1/envelope/?sentry_key=" + key, browser_envelope())
                .status,
            200);
  // The test-only listing is not routed at all without test mode.
  EXPECT_EQ(testing::http_request(server.port(), http::verb::get, "/__test/error-reports").status,
            404);
}

}  // namespace
}  // namespace nimbrel::service::error_reports
