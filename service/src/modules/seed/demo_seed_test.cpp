/*
 * Exercises the demo seeds through a test server started with the seed "demo" or "demo-activity".
 * One test compares row snapshots across a repeat seed and a restart to show the seed changes
 * nothing the second time. Others sign in as the social sign-in account and check workspaces,
 * roles, blocking, avatars and domain admission over HTTP, then count rooms per person and kind
 * and the calls to the history hook. The last test checks that the activity seed produces four
 * notifications that open their rooms and messages, that cleared notifications stay cleared after
 * a restart, and that the plain seed leaves the feed empty.
 */
#include "modules/seed/demo_seed.h"

#include <gtest/gtest.h>

#include <map>

#include "core/database.h"
#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "modules/seed/demo_activity.h"
#include "testing/test_server.h"

namespace nimbrel::service::seed {
namespace {

using service::testing::HttpClient;
using service::testing::HttpResult;
using service::testing::TestServer;
using service::testing::TestServerOptions;

TestServerOptions demo_options() {
  TestServerOptions options;
  options.seed = "demo";
  return options;
}

// Every row the data set touches, in a stable order, to compare two runs.
std::string snapshot(Database& db) {
  // Each row becomes one concatenated line. COALESCE is needed because concatenating a NULL in SQL
  // gives NULL, which would hide the row's other columns.
  std::string out;
  for (const char* sql :
       {"SELECT id || sub || email || name || picture || handle FROM users ORDER BY id",
        "SELECT id || name || type || COALESCE(subdomain, '-') || auto_admission_enabled"
        " FROM workspaces ORDER BY id",
        "SELECT workspace_id || user_id || role || visibility || status || is_blocked || seq"
        " FROM workspace_members ORDER BY workspace_id, user_id",
        "SELECT id || workspace_id || kind || name || COALESCE(canonical_name, '-') FROM rooms"
        " ORDER BY id",
        "SELECT room_id || user_id || role || seq FROM room_members ORDER BY room_id, user_id"}) {
    Statement q(db, sql);
    while (q.step()) out += q.column_text(0) + "\n";
  }
  return out;
}

// Checks both paths to a repeat seed, a direct call and a restart with the same seed option,
// against the first snapshot.
TEST(DemoSeed, SeedingAgainChangesNothing) {
  TestServer server(demo_options());
  std::string first = snapshot(server.app().services().db);
  EXPECT_NE(first.find("Harbor Labs"), std::string::npos);
  seed_demo(server.app().services());
  EXPECT_EQ(snapshot(server.app().services().db), first);
  server.restart();  // starts with --seed demo again
  EXPECT_EQ(snapshot(server.app().services().db), first);
}

TEST(DemoSeed, ANewcomerSeesPeopleRolesAndAvatars) {
  TestServer server(demo_options());
  HttpClient client(server.port());
  Services& services = server.app().services();

  // The social connections' person signs in to the seeded account, with two workspaces.
  std::string avery = server.sign_in(std::string(kSocialSignInEmail));
  json::value list = client.get("/api/v1/users/me/workspaces", avery).json();
  // Two workspaces, in the order the test expects: Harbor Labs first (owner), Northwind second
  // (admin).
  ASSERT_EQ(list.at("workspaces").as_array().size(), 2u);
  EXPECT_EQ(list.at("workspaces").at(0).at("name").as_string(), "Harbor Labs");
  EXPECT_EQ(list.at("workspaces").at(0).at("role").as_string(), "OWNER");
  EXPECT_EQ(list.at("workspaces").at(1).at("role").as_string(), "ADMIN");
  EXPECT_EQ(list.at("active_workspace_id").as_string(), kHarborLabsId);

  json::value page =
      client.get("/api/v1/users/active_workspace/members?show_scoped=true", avery).json();
  std::map<std::string, json::object> by_name;
  for (const auto& m : page.at("members").as_array()) {
    by_name[std::string(m.at("name").as_string())] = m.as_object();
  }
  ASSERT_EQ(by_name.size(), 6u);
  EXPECT_EQ(by_name["Priya Raman"].at("role").as_string(), "ADMIN");
  EXPECT_TRUE(by_name["Sam Okafor"].at("is_blocked").as_bool());
  EXPECT_EQ(by_name["Lena Novak"].at("visibility").as_string(), "scoped");
  EXPECT_EQ(by_name["Jordan Ellis"].at("email").as_string(),
            "jordan@" + services.settings.internal_email_domain);
  auto sam = services.users.find_by_email("sam@example.test");
  ASSERT_TRUE(sam);
  // A blocked seat stays a workspace member but loses posting.
  EXPECT_FALSE(services.can_post(sam->id, kHarborLabsId));
  EXPECT_TRUE(services.is_workspace_member(sam->id, kHarborLabsId));

  // Every seeded picture is a full address on this server, served as a PNG to anyone.
  for (const auto& [name, m] : by_name) {
    SCOPED_TRACE(name);
    std::string picture(m.at("picture").as_string());
    std::string ours = server.origin() + "/static/avatars/";
    ASSERT_TRUE(picture.starts_with(ours)) << picture;
    // The picture is an absolute address, so the origin is removed to request only the path.
    HttpResult r = client.get(picture.substr(server.origin().size()));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "image/png");
    // Bytes 1 to 3 of every PNG file's signature are the letters "PNG".
    EXPECT_EQ(r.body.substr(1, 3), "PNG");
  }
  // An unknown avatar gives 404 with a JSON body rather than an empty response.
  HttpResult missing = client.get("/static/avatars/nobody.png");
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.json().is_object());

  // A newcomer on the team's domain lands in the team.
  std::string newcomer = server.sign_in("robin@example.test", "Robin");
  list = client.get("/api/v1/users/me/workspaces", newcomer).json();
  EXPECT_EQ(list.at("active_workspace_id").as_string(), kHarborLabsId);
}

TEST(DemoSeed, RoomsForEveryoneAndAHookToGiveThemHistory) {
  TestServer server(demo_options());
  HttpClient client(server.port());
  std::string avery = server.sign_in(std::string(kSocialSignInEmail));

  json::value channel =
      client.get("/api/v1/channels/" + std::string(kProductLaunchRoomId) + "/meta", avery).json();
  EXPECT_EQ(channel.at("meta").at("member_count"), 6);
  EXPECT_EQ(channel.at("meta").at("system_key"), "channels");
  EXPECT_EQ(channel.at("meta").at("is_external"), true);  // the guest from Northwind
  json::value shared =
      client.get("/api/v1/channels/" + std::string(kPartnershipThreadId) + "/meta", avery).json();
  EXPECT_EQ(shared.at("meta").at("system_key"), "external_threads");

  // Everybody has a private thread; Avery has direct messages in both workspaces.
  rooms::RoomStore& store = rooms::directory(server.app().services()).store();
  Statement q(
      server.app().services().db,
      "SELECT u.email, r.kind, COUNT(*) FROM room_members m JOIN rooms r ON r.id = m.room_id"
      " JOIN users u ON u.id = m.user_id GROUP BY u.email, r.kind");
  std::map<std::string, int64_t> rooms_by;
  while (q.step()) rooms_by[q.column_text(0) + " " + q.column_text(1)] = q.column_int(2);
  for (const char* person : {"avery@example.test", "priya@example.test", "mateo@example.test",
                             "sam@example.test", "lena@northwind.test"}) {
    EXPECT_GE(rooms_by[std::string(person) + " thread"], 1) << person;
  }
  // The main demo person is in all four seeded direct messages: two with one other person, one
  // with two others, and one at Northwind.
  EXPECT_EQ(rooms_by["avery@example.test direct_message"], 4);
  EXPECT_EQ(store.member_count(kPartnershipThreadId), 3);

  // Each start with the data set asks the history hooks once per room.
  std::map<std::string, std::string> topics;
  // The hook is added after the server's own seed, so only the repeat call below reaches it.
  rooms::directory(server.app().services())
      .hooks.seed_history.push_back(
          [&topics](const rooms::SeededRoom& room) { topics[room.room_id] = room.topic; });
  seed_demo(server.app().services());
  // All sixteen table rooms reach the hook, although this call creates none of them.
  EXPECT_EQ(topics.size(), 16u);
  EXPECT_EQ(topics[std::string(kProductLaunchRoomId)], "launch-planning");
}

// The Activities screen of a demo run has something in it, and everything it shows opens: each
// notification's room lets Avery in, and its message is there. The plain demo data set keeps an
// empty feed (end-to-end tests count on it), and the activity is added once per data folder.
TEST(DemoSeed, ActivityForTheDemoPersonOpensWhatItNames) {
  TestServerOptions options;
  options.seed = "demo-activity";
  TestServer server(options);
  HttpClient client(server.port());
  std::string avery = server.sign_in(std::string(kSocialSignInEmail));
  auto feed = [&] { return client.get("/api/v1/notifications", avery).json(); };

  struct Expected {
    std::string type;
    bool read;
    std::string title;
  };
  // Newest first.
  const std::vector<Expected> expected = {
      {"MENTION", false, "Priya Raman"},
      {"REACTION", false, "Priya Raman"},
      {"THREAD_REPLY", true, "Sam Okafor"},
      {"ADDED_TO_CHANNEL", true, "Lena Novak"},
  };
  json::value first = feed();
  const json::array& items = first.at("notifications").as_array();
  ASSERT_EQ(items.size(), expected.size()) << first;
  // For each notification, in feed order, the test checks type, read state, title and that its
  // room opens for the recipient. It then fetches the message named in meta.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const json::object& n = items[i].as_object();
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(n.at("type"), expected[i].type.c_str());
    EXPECT_EQ(n.at("is_read").as_bool(), expected[i].read);
    EXPECT_EQ(n.at("title"), expected[i].title.c_str());
    std::string room(n.at("entity_id").as_string());
    EXPECT_EQ(client.get("/api/v1/channels/" + room + "/meta", avery).status, 200);
    if (const auto* message = n.at("meta").as_object().if_contains("message_id")) {
      HttpResult r =
          client.get("/api/v1/messages/" + room + "/" + std::string(message->as_string()), avery);
      EXPECT_EQ(r.status, 200) << r.body;
    }
    if (i > 0) {
      // Compares created_at as text, which follows time order for timestamps written in the same
      // ISO 8601 form.
      EXPECT_LE(std::string(n.at("created_at").as_string()),
                std::string(items[i - 1].at("created_at").as_string()));
    }
  }
  // The mention is the room's newest message, and the badge counts the two unread.
  HttpResult mention =
      client.get("/api/v1/messages/" + std::string(kProductLaunchRoomId) + "/" +
                     std::string(items[0].at("meta").at("message_id").as_string()),
                 avery);
  ASSERT_EQ(mention.status, 200) << mention.body;
  EXPECT_NE(std::string(mention.json().at("message").at("content").at(0).at("text").as_string())
                .find("{@}[Avery Quinn]("),
            std::string::npos);
  // Only the mention and the reaction were left unread.
  EXPECT_EQ(
      client.get("/api/v1/notifications/unread_count", avery).json().at("unread_count_global"), 2);

  // Read and cleared, it stays cleared over a restart.
  ASSERT_EQ(client
                .request(http::verb::patch, "/api/v1/notifications/mark_all_read", "",
                         {{"Authorization", "Bearer " + avery}})
                .status,
            200);
  ASSERT_EQ(client
                .request(http::verb::delete_, "/api/v1/notifications/delete_all", "",
                         {{"Authorization", "Bearer " + avery}})
                .status,
            200);
  // The mention message survives in the data folder, so the activity seed returns early and the
  // deleted notifications do not come back.
  server.restart();  // starts with --seed demo-activity again, on another port
  HttpClient again(server.port());
  HttpResult after =
      again.get("/api/v1/notifications", server.sign_in(std::string(kSocialSignInEmail)));
  ASSERT_EQ(after.status, 200) << after.body;
  EXPECT_TRUE(after.json().at("notifications").as_array().empty()) << after.body;

  // A separate server seeded with plain "demo" must show an empty feed.
  TestServer plain(demo_options());
  HttpClient plain_client(plain.port());
  HttpResult plain_feed =
      plain_client.get("/api/v1/notifications", plain.sign_in(std::string(kSocialSignInEmail)));
  ASSERT_EQ(plain_feed.status, 200) << plain_feed.body;
  EXPECT_TRUE(plain_feed.json().at("notifications").as_array().empty()) << plain_feed.body;
}

}  // namespace
}  // namespace nimbrel::service::seed
