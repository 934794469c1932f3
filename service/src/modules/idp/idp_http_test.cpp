/*
 * Runs the identity provider end to end over HTTP against a TestServer: the fixture builds
 * /authorize URLs with a fresh PKCE verifier, scrapes the request_id from the sign-in page, posts
 * the e-mail and reads the code from the redirect, then trades it at /oauth/token. Tests follow
 * that code through token exchange, refresh rotation, revocation, sign-out by browser session and
 * discovery, and check which failures redirect back to the client and which are answered in place.
 * Each test gets its own fixture and server, so codes, tokens and sessions do not carry over.
 */
#include <gtest/gtest.h>

#include "auth/jwt.h"
#include "core/ids.h"
#include "core/url.h"
#include "modules/idp/pkce.h"
#include "testing/test_server.h"

namespace nimbrel::service::idp {
namespace {

using service::testing::HttpClient;
using service::testing::HttpResult;
using service::testing::TestServer;

constexpr std::string_view kRedirect = "app://localhost/callback";

// Percent-encodes both key and value, so values such as the state's angle brackets reach the
// server intact.
std::string form(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string out;
  for (const auto& [k, v] : params) {
    if (!out.empty()) out += "&";
    out += percent_encode(k) + "=" + percent_encode(v);
  }
  return out;
}

// Parses what follows the first '?', or an empty query when there is none.
QueryParams query_of(const std::string& location) {
  auto q = location.find('?');
  return *parse_query(q == std::string::npos ? "" : location.substr(q + 1));
}

// Returns the text after the first `before` up to the next `after`; empty when `before` is absent,
// and the rest of the text when `after` is absent, since npos minus the offset still exceeds the
// remaining length.
std::string between(const std::string& text, const std::string& before, const std::string& after) {
  auto a = text.find(before);
  if (a == std::string::npos) return {};
  a += before.size();
  return text.substr(a, text.find(after, a) - a);
}

class IdpFlow : public ::testing::Test {
 protected:
  TestServer server;
  HttpClient client{server.port()};
  // A fresh verifier per test; authorize_url sends its S256 challenge and exchange must present
  // the same value.
  std::string verifier = random_token(32);
  // Empty when the last sign_in_code answer set no session cookie, because between finds no
  // marker.
  std::string session_set;

  std::string authorize_url(std::vector<std::pair<std::string, std::string>> extra = {}) {
    // The state holds angle brackets so tests can check it comes back unaltered through encoding
    // and redirects.
    std::vector<std::pair<std::string, std::string>> p = {
        {"client_id", "nimbrel-desktop"},
        {"redirect_uri", std::string(kRedirect)},
        {"response_type", "code"},
        {"response_mode", "query"},
        {"scope", "openid profile email offline_access"},
        {"audience", "https://api.nimbrel.local"},
        {"state", "st<ate>"},
        {"nonce", "n-1"},
        {"code_challenge", pkce_challenge_s256(verifier)},
        {"code_challenge_method", "S256"},
    };
    // Each extra pair replaces a default of the same name or is appended, and a value of "<omit>"
    // then removes the parameter, e.g. {"code_challenge", "<omit>"} sends no challenge at all.
    for (auto& e : extra) {
      bool replaced = false;
      for (auto& q : p) {
        if (q.first == e.first) q.second = e.second, replaced = true;
      }
      if (!replaced) p.push_back(e);
    }
    std::vector<std::pair<std::string, std::string>> kept;
    for (auto& q : p) {
      if (q.second != "<omit>") kept.push_back(q);
    }
    return "/authorize?" + form(kept);
  }

  // Posts the sign-in page's form.
  HttpResult submit_email(const std::string& request_id, const std::string& email) {
    return client.request(http::verb::post, "/authorize",
                          form({{"request_id", request_id}, {"email", email}}),
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
  }

  // Shows the page, submits the e-mail, returns the code from the redirect. `session` is the
  // browser's provider session cookie value (none when empty); the one the answer sets is kept in
  // `session_set`.
  std::string sign_in_code(const std::string& email,
                           std::vector<std::pair<std::string, std::string>> extra = {},
                           const std::string& session = "") {
    HttpResult page = client.get(authorize_url(std::move(extra)));
    EXPECT_EQ(page.status, 200) << page.body;
    // The id is read from the hidden input's value attribute; if the page lacks it, the id is
    // empty and the POST fails its 302 check.
    std::string request_id = between(page.body, "name=\"request_id\" value=\"", "\"");
    testing::Headers headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    // Another cookie comes first, so the server must pick its own out of a cookie list.
    if (!session.empty()) headers.emplace_back("Cookie", "other=1; nimbrel_idp_session=" + session);
    HttpResult r = client.request(http::verb::post, "/authorize",
                                  form({{"request_id", request_id}, {"email", email}}), headers);
    EXPECT_EQ(r.status, 302) << r.body;
    session_set = between(r.header("Set-Cookie"), "nimbrel_idp_session=", ";");
    QueryParams q = query_of(r.header("Location"));
    // Every successful sign-in must echo the state unchanged in the redirect.
    EXPECT_EQ(query_get(q, "state"), "st<ate>");
    return query_get(q, "code").value_or("");
  }

  HttpResult token(const std::vector<std::pair<std::string, std::string>>& params) {
    // Every token call carries this Origin, and the first test checks the answer's CORS header
    // against it.
    return client.request(
        http::verb::post, "/oauth/token", form(params),
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", "app://localhost"}});
  }
  // The redirect_uri repeats the one sent to /authorize.
  HttpResult exchange(const std::string& code, const std::string& v) {
    return token({{"grant_type", "authorization_code"},
                  {"client_id", "nimbrel-desktop"},
                  {"code", code},
                  {"code_verifier", v},
                  {"redirect_uri", std::string(kRedirect)}});
  }
  HttpResult refresh(const std::string& refresh_token) {
    return token({{"grant_type", "refresh_token"},
                  {"client_id", "nimbrel-desktop"},
                  {"refresh_token", refresh_token}});
  }
};

TEST_F(IdpFlow, CodeWithPkceGivesTokensTheApiAccepts) {
  // The login hint carries markup; the page must show it escaped, never as live markup.
  HttpResult page =
      client.get(authorize_url({{"login_hint", "a\"><script>x</script>@example.test"}}));
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("name=\"email\""), std::string::npos);
  EXPECT_NE(page.body.find(">Continue<"), std::string::npos);
  EXPECT_NE(page.body.find("without a password"), std::string::npos);
  EXPECT_EQ(page.body.find("<script>x"), std::string::npos) << "login_hint must be escaped";
  EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);

  // The mixed-case address must come back lowercased in the tokens, with a name built from its
  // local part.
  std::string code = sign_in_code("Ann.Lee@Example.test");
  HttpResult r = exchange(code, verifier);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "app://localhost");
  json::object body = r.json().as_object();
  EXPECT_EQ(body.at("token_type").as_string(), "Bearer");
  ASSERT_TRUE(body.contains("refresh_token")) << "offline_access was asked for";

  // The id token is checked against the server's issuer with a trailing slash and the client id as
  // audience.
  JwtExpectations id_expect{server.origin() + "/", "nimbrel-desktop",
                            std::chrono::system_clock::now(), std::chrono::seconds(5)};
  auto id =
      verify_jwt(server.app().services().signing_key, body.at("id_token").as_string(), id_expect);
  ASSERT_TRUE(std::holds_alternative<json::object>(id));
  const auto& claims = std::get<json::object>(id);
  EXPECT_EQ(claims.at("nonce").as_string(), "n-1");
  EXPECT_EQ(claims.at("email").as_string(), "ann.lee@example.test");
  EXPECT_EQ(claims.at("name").as_string(), "Ann Lee");
  EXPECT_TRUE(claims.at("iat").is_int64());

  std::string access = std::string(body.at("access_token").as_string());
  // The API accepts the access token and reports the signed-in, lowercased address.
  HttpResult user =
      client.request(http::verb::put, "/api/v1/users", "", {{"Authorization", "Bearer " + access}});
  ASSERT_EQ(user.status, 200) << user.body;
  EXPECT_EQ(user.json().at("user").at("email").as_string(), "ann.lee@example.test");

  HttpResult info = client.get("/userinfo", access);
  EXPECT_EQ(info.json().at("sub"), claims.at("sub"));

  // The same person signing in again gets the same subject.
  std::string again = sign_in_code("ann.lee@example.test");
  HttpResult second = exchange(again, verifier);
  auto id2 = verify_jwt(server.app().services().signing_key,
                        second.json().at("id_token").as_string(), id_expect);
  EXPECT_EQ(std::get<json::object>(id2).at("sub"), claims.at("sub"));
}

TEST_F(IdpFlow, CodesAreSpentByOneExchangeAndNeedTheRightVerifier) {
  std::string code = sign_in_code("b@example.test");
  // A random verifier does not match the challenge, so the exchange fails with invalid_grant; a
  // new code is used next instead of relying on what the failure did to this one.
  HttpResult wrong = exchange(code, random_token(32));
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.json().at("error").as_string(), "invalid_grant");

  std::string code2 = sign_in_code("b@example.test");
  HttpResult ok = exchange(code2, verifier);
  ASSERT_EQ(ok.status, 200);
  std::string refresh_token = std::string(ok.json().at("refresh_token").as_string());
  // Replaying a spent code is refused, and, as the failing refresh below shows, the refresh token
  // from its first exchange is revoked with it.
  HttpResult replay = exchange(code2, verifier);
  EXPECT_EQ(replay.status, 400);
  EXPECT_EQ(replay.json().at("error").as_string(), "invalid_grant");
  EXPECT_TRUE(replay.json().as_object().contains("error_description"));
  EXPECT_EQ(refresh(refresh_token).status, 400) << "a replayed code revokes what it produced";

  std::string code3 = sign_in_code("b@example.test");
  // The test-only clock endpoint moves server time 301 seconds ahead, after which the unexchanged
  // code is refused.
  ASSERT_EQ(server.post_json("/__test/clock/advance", json::object{{"seconds", 301}}).status, 200);
  EXPECT_EQ(exchange(code3, verifier).json().at("error").as_string(), "invalid_grant");
}

TEST_F(IdpFlow, RefreshRotatesAndAReusedTokenEndsTheFamily) {
  std::string code = sign_in_code("c@example.test");
  std::string r1 = std::string(exchange(code, verifier).json().at("refresh_token").as_string());

  // Each refresh returns a new refresh token and an access token the API accepts.
  HttpResult next = refresh(r1);
  ASSERT_EQ(next.status, 200) << next.body;
  std::string r2 = std::string(next.json().at("refresh_token").as_string());
  EXPECT_NE(r1, r2);
  EXPECT_EQ(client
                .request(http::verb::put, "/api/users", "",
                         {{"Authorization",
                           "Bearer " + std::string(next.json().at("access_token").as_string())}})
                .status,
            200);

  // Presenting the already-rotated r1 again fails and also ends its family, so the successor r2
  // fails too.
  HttpResult reuse = refresh(r1);
  EXPECT_EQ(reuse.status, 400);
  EXPECT_EQ(reuse.json().at("error").as_string(), "invalid_grant");
  EXPECT_EQ(refresh(r2).json().at("error").as_string(), "invalid_grant");

  // Survives a restart: tokens are persisted (as hashes) and the key is reloaded.
  std::string code2 = sign_in_code("c@example.test");
  std::string r3 = std::string(exchange(code2, verifier).json().at("refresh_token").as_string());
  // After restart a new client connects on the server's port, and r3 must still refresh.
  server.restart();
  HttpClient after(server.port());
  HttpResult restarted = after.request(http::verb::post, "/oauth/token",
                                       form({{"grant_type", "refresh_token"},
                                             {"client_id", "nimbrel-desktop"},
                                             {"refresh_token", r3}}),
                                       {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(restarted.status, 200) << restarted.body;
}

TEST_F(IdpFlow, TokenEndpointAcceptsJsonAndRejectsBadRequests) {
  std::string code = sign_in_code("d@example.test");
  json::object body{{"grant_type", "authorization_code"},
                    {"client_id", "nimbrel-desktop"},
                    {"code", code},
                    {"code_verifier", verifier},
                    {"redirect_uri", std::string(kRedirect)}};
  // A JSON body is accepted in place of a form.
  EXPECT_EQ(client.send_json(http::verb::post, "/oauth/token", body).status, 200);

  struct Case {
    std::string body;
    std::string content_type;
    int status;
    std::string error;
  };
  // Rows cover an unsupported grant, an unknown client answered with 401, a missing code, an
  // unknown refresh token, a non-string grant_type, unparsable JSON, and a content type that is
  // neither form nor JSON.
  const std::vector<Case> cases = {
      {"grant_type=password&client_id=nimbrel-desktop", "application/x-www-form-urlencoded", 400,
       "unsupported_grant_type"},
      {"grant_type=authorization_code&client_id=other", "application/x-www-form-urlencoded", 401,
       "invalid_client"},
      {"grant_type=authorization_code&client_id=nimbrel-desktop",
       "application/x-www-form-urlencoded", 400, "invalid_request"},
      {"grant_type=refresh_token&client_id=nimbrel-desktop&refresh_token=nope",
       "application/x-www-form-urlencoded", 400, "invalid_grant"},
      {R"({"grant_type": 5})", "application/json", 400, "invalid_request"},
      {"{", "application/json", 400, "invalid_request"},
      {"grant_type=refresh_token", "text/plain", 400, "invalid_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    HttpResult r = client.request(http::verb::post, "/oauth/token", c.body,
                                  {{"Content-Type", c.content_type}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.json().at("error").as_string(), c.error);
  }
}

TEST_F(IdpFlow, AuthorizeRefusesUnsafeOrUnsupportedRequests) {
  // Bad client or redirect: shown, never redirected.
  for (auto extra : std::vector<std::pair<std::string, std::string>>{
           {"redirect_uri", "https://evil.example/cb"},
           {"redirect_uri", "app://localhost.evil.example/cb"},
           {"redirect_uri", "<omit>"},
           {"client_id", "someone-else"}}) {
    // Cases include a host that only begins with localhost and a missing redirect_uri; none may
    // produce a Location, since the redirect target has not been accepted.
    SCOPED_TRACE(extra.second);
    HttpResult r = client.get(authorize_url({extra}));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.header("Location"), "");
  }
  // Protocol errors go back to the client with the state.
  struct Case {
    std::pair<std::string, std::string> param;
    std::string error;
  };
  // With client and redirect accepted, these errors come back as a 302 to kRedirect with the error
  // and the original state: plain PKCE, missing challenge, another response type, unknown
  // connection, foreign audience and prompt=none.
  const std::vector<Case> cases = {
      {{"code_challenge_method", "plain"}, "invalid_request"},
      {{"code_challenge", "<omit>"}, "invalid_request"},
      {{"response_type", "token"}, "unsupported_response_type"},
      {{"connection", "github"}, "invalid_request"},
      {{"audience", "https://other.api"}, "access_denied"},
      {{"prompt", "none"}, "login_required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param.first + "=" + c.param.second);
    HttpResult r = client.get(authorize_url({c.param}));
    ASSERT_EQ(r.status, 302) << r.body;
    QueryParams q = query_of(r.header("Location"));
    EXPECT_EQ(query_get(q, "error"), c.error);
    EXPECT_EQ(query_get(q, "state"), "st<ate>");
    EXPECT_TRUE(r.header("Location").starts_with(std::string(kRedirect) + "?"));
  }
  // An expired or invented form id and a bad e-mail are refused without losing the request.
  HttpResult stale = submit_email("x", "a@b.co");
  // An invented request id is refused with 400.
  EXPECT_EQ(stale.status, 400);
  HttpResult page = client.get(authorize_url());
  std::string request_id = between(page.body, "name=\"request_id\" value=\"", "\"");
  // A malformed address is refused with a readable message, yet the same request_id still signs in
  // afterwards, so a bad e-mail does not drop the pending request.
  HttpResult bad = submit_email(request_id, "not-an-email");
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("valid e-mail"), std::string::npos);
  HttpResult good = submit_email(request_id, "e@example.test");
  EXPECT_EQ(good.status, 302);
}

TEST_F(IdpFlow, SocialConnectionsShowTheSignInPageNamingTheConnection) {
  // An account already exists so the page can be checked for not suggesting it.
  server.sign_in("first.account@example.test", "First Account");
  struct Case {
    std::string connection;
    std::string heading;
  };
  for (const Case& c : std::vector<Case>{{"google-oauth2", "Sign in to Nimbrel with Google"},
                                         {"apple", "Sign in to Nimbrel with Apple"}}) {
    SCOPED_TRACE(c.connection);
    // Each social connection still answers with the e-mail page, not a redirect.
    HttpResult page = client.get(authorize_url({{"connection", c.connection}}));
    ASSERT_EQ(page.status, 200) << "no code without the page";
    EXPECT_EQ(page.header("Location"), "");
    EXPECT_NE(page.body.find(c.heading), std::string::npos);
    EXPECT_NE(page.body.find("name=\"email\""), std::string::npos);
    EXPECT_EQ(page.body.find("first.account"), std::string::npos) << "no account is suggested";
  }
  // The page signs in whoever is entered, and keeps naming the connection after a typo.
  HttpResult page = client.get(authorize_url({{"connection", "google-oauth2"}}));
  std::string request_id = between(page.body, "name=\"request_id\" value=\"", "\"");
  HttpResult typo = submit_email(request_id, "nope");
  EXPECT_EQ(typo.status, 400);
  // After a typo the re-shown page keeps naming the connection.
  EXPECT_NE(typo.body.find("with Google"), std::string::npos);
  HttpResult done = submit_email(request_id, "g@example.test");
  ASSERT_EQ(done.status, 302);
  std::string code = query_get(query_of(done.header("Location")), "code").value_or("");
  HttpResult tokens = exchange(code, verifier);
  ASSERT_EQ(tokens.status, 200);
  std::string access = std::string(tokens.json().at("access_token").as_string());
  HttpResult user =
      client.request(http::verb::put, "/api/users", "", {{"Authorization", "Bearer " + access}});
  // The resulting user is the address typed, not the account signed in earlier.
  EXPECT_EQ(user.json().at("user").at("email").as_string(), "g@example.test");
}

TEST_F(IdpFlow, SigningOutEndsTheRefreshTokensOfEveryAccountOfThatBrowserOnly) {
  auto refresh_token_of = [&](const std::string& code) {
    return std::string(exchange(code, verifier).json().at("refresh_token").as_string());
  };
  std::string first = refresh_token_of(sign_in_code("one@example.test"));
  const std::string browser = session_set;
  // The test pins the issued session value at 43 characters.
  ASSERT_EQ(browser.size(), 43u);
  // Signing in with the browser's cookie adds the second account to the same session.
  std::string second = refresh_token_of(sign_in_code("two@example.test", {}, browser));
  EXPECT_EQ(session_set, browser) << "an added account joins the browser's session";
  // Refreshing keeps the session: the successor is revoked with it.
  HttpResult rotated = refresh(first);
  ASSERT_EQ(rotated.status, 200);
  // first now holds the rotated token, which the sign-out below must revoke as well.
  first = std::string(rotated.json().at("refresh_token").as_string());

  // Without a cookie the same address starts a separate session, standing for another browser.
  std::string elsewhere = refresh_token_of(sign_in_code("one@example.test"));
  EXPECT_NE(session_set, browser);
  // A cookie this provider never issued is not adopted.
  std::string planted = random_token(32);
  // The random cookie value is replaced by a freshly issued session; the third account's token is
  // not kept.
  refresh_token_of(sign_in_code("three@example.test", {}, planted));
  EXPECT_NE(session_set, planted);

  HttpResult bad = client.request(http::verb::get,
                                  "/v2/logout?returnTo=" + percent_encode("https://evil.example/"),
                                  "", {{"Cookie", "nimbrel_idp_session=" + browser}});
  // This sign-out is refused with 400, and the successful refresh of second below shows nothing
  // was revoked.
  EXPECT_EQ(bad.status, 400);
  HttpResult still = refresh(second);
  ASSERT_EQ(still.status, 200) << "a refused sign-out ends nothing";
  second = std::string(still.json().at("refresh_token").as_string());
  HttpResult out =
      client.request(http::verb::get,
                     "/v2/logout?client_id=nimbrel-desktop&returnTo=" +
                         percent_encode("app://localhost"),
                     "", {{"Cookie", "nimbrel_idp_session=" + browser}});
  // The accepted sign-out redirects, clears the cookie with an empty value and Max-Age=0, and
  // revokes the refresh tokens of that session, including the rotated one.
  EXPECT_EQ(out.status, 302);
  EXPECT_NE(out.header("Set-Cookie").find("nimbrel_idp_session=;"), std::string::npos);
  EXPECT_NE(out.header("Set-Cookie").find("Max-Age=0"), std::string::npos);
  for (const std::string& ended : {first, second}) {
    HttpResult r = refresh(ended);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json().at("error_description").as_string(), "Refresh token was revoked.");
  }
  EXPECT_EQ(refresh(elsewhere).status, 200) << "another browser stays signed in";
}

TEST_F(IdpFlow, RevocationAndAccountDeletionEndTheRefreshTokens) {
  auto signed_in = [&](const std::string& email) {
    json::value tokens = exchange(sign_in_code(email), verifier).json();
    return std::pair{std::string(tokens.at("access_token").as_string()),
                     std::string(tokens.at("refresh_token").as_string())};
  };
  auto revoke = [&](const std::string& body) {
    return client.request(http::verb::post, "/oauth/revoke", body,
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
  };
  // Two accounts sign in; the leaving one rotates its token first, so deletion must reach the
  // successor.
  auto [access, refresh_token] = signed_in("leaving@example.test");
  auto other_refresh = signed_in("staying@example.test").second;
  HttpResult next = refresh(refresh_token);
  ASSERT_EQ(next.status, 200);
  refresh_token = std::string(next.json().at("refresh_token").as_string());

  ASSERT_EQ(client.request(http::verb::put, "/api/users", "", {{"Authorization", "Bearer " + access}})
                .status,
            200);
  // Deleting the account revokes its refresh tokens while the other account's token keeps working.
  ASSERT_EQ(client
                .request(http::verb::delete_, "/api/users/me", "",
                         {{"Authorization", "Bearer " + access}})
                .status,
            200);
  EXPECT_EQ(refresh(refresh_token).json().at("error_description").as_string(),
            "Refresh token was revoked.");
  HttpResult kept = refresh(other_refresh);
  ASSERT_EQ(kept.status, 200);
  other_refresh = std::string(kept.json().at("refresh_token").as_string());

  // The revoke endpoint answers 401 for a foreign client, 400 without a token, and 200 for an
  // unknown token, which revokes nothing.
  EXPECT_EQ(revoke(form({{"client_id", "someone-else"}, {"token", other_refresh}})).status, 401);
  EXPECT_EQ(revoke(form({{"client_id", "nimbrel-desktop"}})).status, 400);
  EXPECT_EQ(revoke(form({{"client_id", "nimbrel-desktop"}, {"token", "made-up"}})).status, 200);
  HttpResult unaffected = refresh(other_refresh);
  ASSERT_EQ(unaffected.status, 200) << "nothing revoked so far";
  other_refresh = std::string(unaffected.json().at("refresh_token").as_string());
  // Revoking a live refresh token makes its next refresh fail as revoked.
  EXPECT_EQ(revoke(form({{"client_id", "nimbrel-desktop"}, {"token", other_refresh}})).status,
            200);
  EXPECT_EQ(refresh(other_refresh).json().at("error_description").as_string(),
            "Refresh token was revoked.");
}

TEST_F(IdpFlow, DiscoveryKeysAndLogout) {
  json::value conf = client.get("/.well-known/openid-configuration").json();
  // The issuer carries a trailing slash, matching the issuer the id token was verified against.
  EXPECT_EQ(conf.at("issuer").as_string(), server.origin() + "/");
  EXPECT_EQ(conf.at("token_endpoint").as_string(), server.origin() + "/oauth/token");
  json::value jwks = client.get("/.well-known/jwks.json").json();
  // The published key id matches the server's signing key.
  EXPECT_EQ(jwks.at("keys").at(0).at("kid").as_string(),
            server.app().services().signing_key.key_id());

  // Logout without a session cookie still redirects to an allowed returnTo.
  HttpResult out = client.get("/v2/logout?client_id=nimbrel-desktop&returnTo=" +
                              percent_encode("app://localhost"));
  EXPECT_EQ(out.status, 302);
  EXPECT_EQ(out.header("Location"), "app://localhost");
  // A disallowed returnTo gets a JSON error with code INVALID_RETURN_TO instead of a redirect.
  HttpResult evil = client.get("/v2/logout?returnTo=" + percent_encode("https://evil.example/"));
  EXPECT_EQ(evil.status, 400);
  EXPECT_EQ(evil.json().at("code").as_string(), "INVALID_RETURN_TO");
}

}  // namespace
}  // namespace nimbrel::service::idp
