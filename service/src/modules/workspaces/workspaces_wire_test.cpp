// One request of each kind, checked for its status and the keys the client reads.

#include <gtest/gtest.h>

#include <functional>

#include "modules/workspaces/workspace_test_support.h"

namespace nimbrel::service::workspaces::testing {
namespace {

using WorkspacesWire = TeamFixture;

// Checks the keys in order and stops at the first one missing. ADD_FAILURE records a non-fatal
// failure with the serialised object, so the test goes on running; the returned bool goes unused
// by every caller here.
bool has_keys(const json::object& o, const std::vector<std::string_view>& keys) {
  for (auto k : keys) {
    if (!o.contains(k)) {
      ADD_FAILURE() << "missing key " << k << " in " << json::serialize(o);
      return false;
    }
  }
  return true;
}

// The rows run in table order against one fixture. A non-200 status or a non-object body ends the
// whole test through ASSERT, so rows that depend on earlier ones are never attempted after a
// failure.
TEST_F(WorkspacesWire, EveryRequestAnswersJsonWithTheFieldsTheClientReads) {
  // Base path for the workspace-scoped rows: invite, invite batch, rename, domain info and leave.
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  struct Case {
    std::string name;
    // The lambdas capture by reference, so each request is built only when the loop reaches its
    // row and reads the fixture's values at that time.
    std::function<HttpResult()> call;
    std::vector<std::string_view> keys;
  };
  // Sequential: later rows rely on earlier ones (the invited person, the blocked member).
  std::vector<Case> cases = {
      {"list",
       [&] { return get("/api/v1/users/me/workspaces", owner); },
       {"active_workspace_id", "workspaces"}},
      {"switch",
       [&] {
         // Makes the fixture workspace active for owner ahead of the rows that address the active
         // workspace.
         return post("/api/v1/users/active_workspace", owner,
                     json::object{{"workspace_id", workspace_id}});
       },
       {"success"}},
      {"count",
       [&] { return get("/api/v1/users/active_workspace/members/count", owner); },
       {"count"}},
      {"search",
       [&] {
         // Only the presence of members and next_offset is checked, not which people match "mi".
         return get(
             "/api/v1/users/active_workspace/members?q=mi&limit=50&offset=0"
             "&show_scoped=true",
             owner);
       },
       {"members", "next_offset"}},
      {"check",
       [&] {
         return post("/api/v1/users/active_workspace/members/check", owner,
                     json::object{{"user_ids", json::array{member.id}}});
       },
       {"ids"}},
      {"profiles",
       [&] {
         return post("/api/v1/users/info/batch", owner,
                     json::object{{"ids", json::array{member.id}}});
       },
       {"users"}},
      {"settings",
       [&] {
         // Sets member to GUEST with scoped visibility; the role row below sets MEMBER again
         // before member leaves at the end.
         return send(http::verb::patch, member_path(member, "/settings"), owner,
                     json::object{{"role", "GUEST"}, {"visibility", "scoped"}});
       },
       {"success"}},
      {"role",
       [&] {
         return send(http::verb::patch, member_path(member, "/role"), owner,
                     json::object{{"role", "MEMBER"}});
       },
       {"success"}},
      {"invite",
       [&] {
         return post(ws + "/invitations", owner,
                     json::object{{"email", "nina@acme.test"}, {"role", "MEMBER"}});
       },
       {"success", "invitation"}},
      {"invite batch",
       [&] {
         return post(
             ws + "/invitations/batch", owner,
             json::object{{"invitations", json::array{json::object{{"email", "nick@acme.test"}}}}});
       },
       {"success", "invitations", "failed"}},
      {"own role",
       [&] {
         // Sent as admin rather than owner, and the answer carries role instead of success.
         return post("/api/v1/users/active_workspace/members/me/role", admin,
                     json::object{{"role", "ADMIN"}});
       },
       {"role"}},
      {"rename",
       [&] {
         return send(http::verb::patch, ws, owner, json::object{{"name", "Acme Co"}});
       },
       {"success"}},
      {"domain info",
       [&] { return get(ws + "/domain-info", owner); },
       {"current_subdomain", "inferred_domain", "auto_admission_enabled"}},
      {"block (unversioned)",
       [&] {
         // This path has no /v1 segment; the unblock row right after reverses the block on the
         // same member.
         return post("/api/users/workspaces/" + workspace_id + "/members/" + member.id + "/block",
                     owner);
       },
       {"success"}},
      {"unblock (unversioned)",
       [&] {
         return post("/api/users/workspaces/" + workspace_id + "/members/" + member.id + "/unblock",
                     owner);
       },
       {"success"}},
      {"deactivate",
       [&] {
         // Calls client.request directly with a hand-built bearer header and an empty body, and it
         // targets scoped rather than member.
         return client.request(http::verb::delete_, member_path(scoped), "",
                               {{"Authorization", "Bearer " + owner.token}});
       },
       {"success"}},
      {"leave", [&] { return post(ws + "/leave", member); }, {"success"}},
      {"onboarding",
       [&] { return post("/api/v1/users/onboarding", outsider); },
       {"action", "workspace_id"}},
  };
  for (auto& c : cases) {
    // Labels every failure raised in this iteration with the row's name.
    SCOPED_TRACE(c.name);
    HttpResult r = c.call();
    ASSERT_EQ(r.status, 200) << r.body;
    // Compares the first 16 characters, the length of "application/json", so a trailing charset
    // parameter still passes; a missing header gives an empty string and fails.
    EXPECT_EQ(r.header("Content-Type").substr(0, 16), "application/json");
    ASSERT_TRUE(r.json().is_object());
    // Its own ADD_FAILURE reports a missing key, so the result is not needed here.
    has_keys(r.json().as_object(), c.keys);
  }
}

// Each TEST_F gets a fresh fixture, so member is unblocked and still MEMBER here whatever the
// table test changed.
TEST_F(WorkspacesWire, RecordsCarryTheirFields) {
  json::value list = get("/api/v1/users/me/workspaces", member).json();
  EXPECT_EQ(list.at("active_workspace_id").as_string(), workspace_id);
  // Reads only the first listed workspace; at() throws if the list is empty.
  const auto& w = list.at("workspaces").as_array().at(0).as_object();
  has_keys(w, {"id", "name", "type", "role", "is_blocked"});
  EXPECT_EQ(w.at("type").as_string(), "TEAM");
  EXPECT_EQ(w.at("role").as_string(), "MEMBER");
  EXPECT_EQ(w.at("is_blocked").as_bool(), false);

  json::value page = get("/api/v1/users/active_workspace/members?q=Mia", owner).json();
  const auto& m = page.at("members").as_array().at(0).as_object();
  has_keys(m, {"id", "name", "email", "handle", "picture", "location_str", "role", "status",
               "visibility", "is_blocked"});
  EXPECT_EQ(m.at("id").as_string(), member.id);
  EXPECT_EQ(m.at("status").as_string(), "ACTIVE");
  // A null next_offset means no further page follows this one.
  EXPECT_TRUE(page.at("next_offset").is_null());

  json::value check = post("/api/v1/users/active_workspace/members/check", owner,
                           json::object{{"user_ids", json::array{member.id, outsider.id}}})
                          .json();
  // The ids map also has entries for non-members, with is_member false and an empty role string.
  EXPECT_EQ(check.at("ids").at(member.id).at("is_member").as_bool(), true);
  EXPECT_EQ(check.at("ids").at(member.id).at("role").as_string(), "MEMBER");
  EXPECT_EQ(check.at("ids").at(outsider.id).at("is_member").as_bool(), false);
  EXPECT_EQ(check.at("ids").at(outsider.id).at("role").as_string(), "");

  // Profiles only of people one shares a workspace with; the others are simply absent.
  json::value users = post("/api/v1/users/info/batch", owner,
                           json::object{{"ids", json::array{member.id, outsider.id}}})
                          .json();
  EXPECT_EQ(users.at("users").at(member.id).at("name").as_string(), "Mia Member");
  // contains is used rather than at, because at would throw on the absent key.
  EXPECT_FALSE(users.at("users").as_object().contains(outsider.id));
}

TEST_F(WorkspacesWire, MemberSearchPagesAndHidesScopedPeopleFromNonAdmins) {
  // Keeps the response order, so the comparisons below check the ordering as well as the content.
  auto ids = [](const HttpResult& r) {
    std::vector<std::string> out;
    json::value j = r.json();
    for (const auto& m : j.at("members").as_array()) out.emplace_back(m.at("id").as_string());
    return out;
  };
  // Names sort Adam, Mia, Olive, Scott.
  HttpResult first = get("/api/v1/users/active_workspace/members?limit=2&show_scoped=true", owner);
  // With limit=2 the first page holds the first two names, and next_offset is the offset plus the
  // page size, 0 + 2 = 2.
  EXPECT_EQ(ids(first), (std::vector<std::string>{admin.id, member.id}));
  EXPECT_EQ(first.json().at("next_offset").as_int64(), 2);
  HttpResult second =
      get("/api/v1/users/active_workspace/members?limit=2&offset=2&show_scoped=true", owner);
  EXPECT_EQ(ids(second), (std::vector<std::string>{owner.id, scoped.id}));
  // The second page ends the list of four, so there is no next offset.
  EXPECT_TRUE(second.json().at("next_offset").is_null());

  // Searched by member, scoped is left out even with show_scoped=true, leaving three of the four.
  EXPECT_EQ(ids(get("/api/v1/users/active_workspace/members?show_scoped=true", member)),
            (std::vector<std::string>{admin.id, member.id, owner.id}));
  // Literal matching: '%' is no wildcard.
  EXPECT_TRUE(ids(get("/api/v1/users/active_workspace/members?q=%25", owner)).empty());
  // The count is still 4 for member, so it includes the scoped person hidden from member's search.
  EXPECT_EQ(
      get("/api/v1/users/active_workspace/members/count", member).json().at("count").as_int64(), 4);
}

}  // namespace
}  // namespace nimbrel::service::workspaces::testing
