#include "modules/seed/demo_seed.h"

#include <gtest/gtest.h>

#include <map>

#include "core/database.h"
#include "core/services.h"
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
  std::string out;
  for (const char* sql :
       {"SELECT id || sub || email || name || picture || handle FROM users ORDER BY id",
        "SELECT id || name || type || COALESCE(subdomain, '-') || auto_admission_enabled"
        " FROM workspaces ORDER BY id",
        "SELECT workspace_id || user_id || role || visibility || status || is_blocked || seq"
        " FROM workspace_members ORDER BY workspace_id, user_id"}) {
    Statement q(db, sql);
    while (q.step()) out += q.column_text(0) + "\n";
  }
  return out;
}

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
  EXPECT_FALSE(services.can_post(sam->id, kHarborLabsId));
  EXPECT_TRUE(services.is_workspace_member(sam->id, kHarborLabsId));

  // Every seeded picture is a full address on this server, served as a PNG to anyone.
  for (const auto& [name, m] : by_name) {
    SCOPED_TRACE(name);
    std::string picture(m.at("picture").as_string());
    std::string ours = server.origin() + "/static/avatars/";
    ASSERT_TRUE(picture.starts_with(ours)) << picture;
    HttpResult r = client.get(picture.substr(server.origin().size()));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "image/png");
    EXPECT_EQ(r.body.substr(1, 3), "PNG");
  }
  HttpResult missing = client.get("/static/avatars/nobody.png");
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.json().is_object());

  // A newcomer on the team's domain lands in the team.
  std::string newcomer = server.sign_in("robin@example.test", "Robin");
  list = client.get("/api/v1/users/me/workspaces", newcomer).json();
  EXPECT_EQ(list.at("active_workspace_id").as_string(), kHarborLabsId);
}

}  // namespace
}  // namespace nimbrel::service::seed
