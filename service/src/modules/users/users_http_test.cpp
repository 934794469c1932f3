/*
 * Drives a running service over HTTP through TestServer and HttpClient to check user upsert, soft
 * deletion and restore, how avatar addresses are stored versus sent, one-time tickets and their
 * membership guard, and the client-version answer taken from settings on disk. Each test starts
 * its own server; some replace Services members through the configure hook before any request is
 * served, and the last test stops one server and starts another on the same data directory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/ids.h"
#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

using testing::HttpClient;
using testing::HttpResult;
using testing::TestServer;
using testing::TestServerOptions;

// The body is empty: the route takes every field from the bearer token.
HttpResult put_user(HttpClient& c, const std::string& token) {
  return c.request(http::verb::put, "/api/v1/users", "",
                   {{"Authorization", "Bearer " + token}, {"Accept", "application/json"}});
}

TEST(Users, UpsertCreatesOnceAndDeletionIsReportedUntilRestored) {
  TestServer server;
  HttpClient c(server.port());
  std::string token = server.access_token("Zoe@Example.test", "Zoe Park");

  HttpResult first = put_user(c, token);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json().at("success").as_bool(), true);
  json::value first_body = first.json();
  const json::value& user = first_body.at("user");
  std::string id = std::string(user.at("id").as_string());
  EXPECT_TRUE(is_uuid(id)) << id;
  EXPECT_EQ(user.at("name").as_string(), "Zoe Park");
  EXPECT_EQ(user.at("handle").as_string(), "zoe");
  // The identity subject is kept server-side and never appears in the user JSON.
  EXPECT_FALSE(user.as_object().contains("sub"));
  // A second upsert with the same token must return the same id, not create another account.
  EXPECT_EQ(put_user(c, token).json().at("user").at("id").as_string(), id);

  // A second person with the same local part gets a distinct handle.
  HttpResult other = put_user(c, server.access_token("zoe@other.test"));
  EXPECT_EQ(other.json().at("user").at("handle").as_string(), "zoe2");

  std::string other_id = std::string(other.json().at("user").at("id").as_string());
  auto del = [&](const std::string& who) {
    return c.request(http::verb::delete_, "/api/users/" + who, "",
                     {{"Authorization", "Bearer " + token}});
  };
  // The caller's token deleting another user's id is refused with 403 and that user stays
  // untouched.
  EXPECT_EQ(del(other_id).status, 403) << "nobody deletes someone else";
  EXPECT_EQ(del(id).status, 200);
  // After deletion the same token's upsert is refused with 403 ACCOUNT_DELETED instead of
  // recreating the account.
  HttpResult gone = put_user(c, token);
  EXPECT_EQ(gone.status, 403);
  EXPECT_EQ(gone.json().at("code").as_string(), "ACCOUNT_DELETED");
  // A random workspace id still yields ACCOUNT_DELETED, so the deleted-account check is reached
  // before any workspace lookup.
  EXPECT_EQ(c.get("/api/workspaces/" + new_uuid() + "/realtime/ticket", token)
                .json()
                .at("code")
                .as_string(),
            "ACCOUNT_DELETED");

  // Restore takes the identity from the token, so it still works for an account marked deleted;
  // the next upsert returns the original id.
  HttpResult restored =
      c.request(http::verb::post, "/api/users/restore", "", {{"Authorization", "Bearer " + token}});
  EXPECT_EQ(restored.status, 200) << restored.body;
  EXPECT_EQ(put_user(c, token).json().at("user").at("id").as_string(), id);
}

// Pictures reach clients on other origins (the desktop shell's own scheme), so the ones this
// server hosts go out as full addresses under its public base URL and come back to a path.
TEST(Users, PicturesWeHostAreFullAddressesOnTheWireAndPathsInStorage) {
  // Setting public_url gives the server a base from which to recognise its own picture addresses
  // and rebuild them.
  TestServer server{TestServerOptions{.configure = [](Router&, Services& s) {
    s.settings.public_url = "https://chat.example.test";
  }}};
  HttpClient c(server.port());
  auto put_with_picture = [&](const std::string& picture) {
    return put_user(c,
                    server.access_token("pic@example.test", "Pic", std::chrono::hours(1), picture));
  };
  struct Case {
    std::string from_token;
    std::string stored;
    std::string on_wire;
  };
  // The cases run in order and share one account: the third sends no picture, so it relies on the
  // second having stored the foreign address.
  const std::vector<Case> cases = {
      {"https://chat.example.test/static/avatars/pic.png", "/static/avatars/pic.png",
       "https://chat.example.test/static/avatars/pic.png"},
      {"https://cdn.example.org/pic.png", "https://cdn.example.org/pic.png",
       "https://cdn.example.org/pic.png"},
      // A token without a picture keeps the one on record.
      {"", "https://cdn.example.org/pic.png", "https://cdn.example.org/pic.png"},
  };
  for (const auto& [from_token, stored, on_wire] : cases) {
    SCOPED_TRACE(from_token);
    HttpResult r = put_with_picture(from_token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json().at("user").at("picture").as_string(), on_wire);
    // The stored form is read straight from the user store to compare against what went over the
    // wire.
    Services& services = server.app().services();
    EXPECT_EQ(services.users.find_by_email("pic@example.test")->picture, stored);
  }
}

TEST(Tickets, OneTimeUrlSafeAndGuardedByMembership) {
  std::string outsider_ws = new_uuid();
  // Membership is faked so every workspace except outsider_ws counts as joined by anyone.
  TestServer server{TestServerOptions{.configure = [outsider_ws](Router&, Services& s) {
    s.is_workspace_member = [outsider_ws](std::string_view, std::string_view ws) {
      return ws != outsider_ws;
    };
  }}};
  HttpClient c(server.port());
  // This token is valid but no account was ever created for it, so ticket requests answer 401
  // USER_NOT_FOUND.
  std::string never_signed_up = server.access_token("new@example.test");
  HttpResult early = c.get("/api/workspaces/" + new_uuid() + "/realtime/ticket", never_signed_up);
  EXPECT_EQ(early.status, 401);
  EXPECT_EQ(early.json().at("code").as_string(), "USER_NOT_FOUND");

  std::string token = server.sign_in("t@example.test");
  std::string ws = new_uuid();
  HttpResult r = c.get("/api/v1/workspaces/" + ws + "/realtime/ticket", token);
  ASSERT_EQ(r.status, 200) << r.body;
  std::string ticket = std::string(r.json().at("ticket").as_string());
  // None of these characters may appear, so the ticket can go into a query string without
  // escaping.
  EXPECT_EQ(ticket.find_first_of("+/=%&?#"), std::string::npos);
  // A second request for the same workspace must issue a different ticket.
  EXPECT_NE(
      c.get("/api/workspaces/" + ws + "/realtime/ticket", token).json().at("ticket").as_string(),
      ticket);

  // Consuming directly on the store bypasses HTTP; a ticket yields a grant once and nothing the
  // second time.
  auto& tickets = server.app().services().tickets;  // no request in flight
  auto grant = tickets.consume(ticket, kRealtimeTicket);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->workspace_id, ws);
  EXPECT_FALSE(tickets.consume(ticket, kRealtimeTicket));

  // The exact text and code matter: the client stops reconnecting on them.
  HttpResult outsider = c.get("/api/workspaces/" + outsider_ws + "/realtime/ticket", token);
  EXPECT_EQ(outsider.status, 403);
  EXPECT_EQ(outsider.json().at("error").as_string(), "Not a member of this workspace");
  EXPECT_EQ(outsider.json().at("code").as_string(), "NOT_A_MEMBER");

  HttpResult sse =
      c.send_json(http::verb::post, "/api/notifications/sse/ticket", json::object{}, token);
  ASSERT_EQ(sse.status, 200);
  EXPECT_TRUE(tickets.consume(std::string(sse.json().at("ticket").as_string()), kSseTicket));

  // One forced failure makes exactly the next stream-ticket request answer 503; the following one
  // succeeds again.
  server.post_json("/__test/fail-next-ticket", json::object{{"count", 1}});
  EXPECT_EQ(
      c.send_json(http::verb::post, "/api/notifications/sse/ticket", json::object{}, token).status,
      503);
  EXPECT_EQ(
      c.send_json(http::verb::post, "/api/notifications/sse/ticket", json::object{}, token).status,
      200);
}

TEST(ClientVersion, SameAnswerWithAndWithoutTokenFromSettings) {
  TestServer server;
  HttpClient c(server.port());
  HttpResult anon = c.get("/api/client-version");
  ASSERT_EQ(anon.status, 200);
  json::value anon_body = anon.json();
  const json::value& data = anon_body.at("data");
  // Every platform needs a minimum version, a latest version and a web link, all as strings.
  for (const char* platform : {"windows", "macos", "ios", "android"}) {
    EXPECT_TRUE(data.at("min_supported_version").at(platform).is_string());
    EXPECT_TRUE(data.at("latest_version").at(platform).is_string());
    EXPECT_TRUE(data.at("update_links").at(platform).at("web_link").is_string());
  }
  // The versioned path with a signed-in token must give a byte-identical body to the anonymous
  // one.
  EXPECT_EQ(c.get("/api/v1/client-version", server.sign_in("v@example.test")).body, anon.body);

  // Edited settings are what the next start serves.
  auto dir = server.data_dir();
  server.stop();
  std::string settings = read_file(dir / "settings.json");
  auto v = json::parse(settings);
  // Only the Windows latest version is edited; the restarted server must serve the new value from
  // disk.
  v.at("client_version").at("latest_version").as_object()["windows"] = "9.9.9";
  write_file_atomically(dir / "settings.json", json::serialize(v), false);
  TestServer again{TestServerOptions{.data_dir = dir}};
  EXPECT_EQ(HttpClient(again.port())
                .get("/api/client-version")
                .json()
                .at("data")
                .at("latest_version")
                .at("windows")
                .as_string(),
            "9.9.9");
}

}  // namespace
}  // namespace nimbrel::service
