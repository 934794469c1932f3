// Malformed input to every workspace request gets a JSON 4xx with a code and changes nothing.

#include <gtest/gtest.h>

#include "core/ids.h"
#include "modules/workspaces/workspace_test_support.h"

namespace nimbrel::service::workspaces::testing {
namespace {

using WorkspacesInput = TeamFixture;

// Each case sends one malformed request as the owner and expects a JSON error object with the
// listed status and, when one is given, the listed code; the checks at the end then confirm that
// none of the requests changed the fixture.
TEST_F(WorkspacesInput, BadRequestsAnswerJsonErrors) {
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  // A fresh uuid names nothing that exists, so these cases use a well-formed id, next to cases
  // using ids such as "x", "abc" or "nope" that are not uuids.
  const std::string unknown = new_uuid();
  // content_type is sent only with a non-empty body; the form-encoded case overrides it with
  // text/plain to get 415.
  struct Case {
    http::verb method;
    std::string path;
    std::string body;
    int status;
    std::string code;  // empty: any code
    std::string content_type = "application/json";
  };
  // Builds {"user_ids": ["x","x",...]} with 501 entries, a list long enough to be refused with
  // TOO_MANY_ITEMS rather than checked one id at a time.
  const std::string many_ids = [] {
    std::string s = "{\"user_ids\": [";
    // Only the first element goes without a comma: i == 0 appends "x", every later i appends ,"x".
    for (int i = 0; i < 501; ++i) s += (i ? ",\"x\"" : "\"x\"");
    return s + "]}";
  }();
  // The cases cover broken JSON, JSON that is not an object, missing or wrongly typed fields,
  // out-of-range or non-boolean query values, unknown roles, visibilities and e-mails, and ids
  // that match nothing. Both the "/api/v1/users" and "/api/users" prefixes appear. "%zz" in the
  // last path is not a valid percent escape, so only its 400 status is checked.
  const std::vector<Case> cases = {
      {http::verb::post, "/api/v1/users/active_workspace", "{", 400, "INVALID_JSON"},
      {http::verb::post, "/api/v1/users/active_workspace", "[]", 400, "INVALID_JSON"},
      {http::verb::post, "/api/v1/users/active_workspace", "{}", 400, "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/active_workspace", R"({"workspace_id": 5})", 400,
       "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/active_workspace",
       "{\"workspace_id\": \"" + unknown + "\"}", 404, "WORKSPACE_NOT_FOUND"},
      {http::verb::post, "/api/v1/users/active_workspace", R"({"workspace_id": "x"})", 404,
       "WORKSPACE_NOT_FOUND"},
      {http::verb::post, "/api/v1/users/active_workspace", "workspace_id=x", 415,
       "UNSUPPORTED_MEDIA_TYPE", "text/plain"},
      {http::verb::get, "/api/v1/users/active_workspace/members?limit=abc", "", 400,
       "VALIDATION_ERROR"},
      {http::verb::get, "/api/v1/users/active_workspace/members?limit=0", "", 400,
       "VALIDATION_ERROR"},
      {http::verb::get, "/api/v1/users/active_workspace/members?offset=-1", "", 400,
       "VALIDATION_ERROR"},
      {http::verb::get, "/api/v1/users/active_workspace/members?show_scoped=yes", "", 400,
       "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/active_workspace/members/check", R"({"user_ids": "x"})",
       400, "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/active_workspace/members/check", R"({"user_ids": [1]})",
       400, "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/active_workspace/members/check", many_ids, 400,
       "TOO_MANY_ITEMS"},
      {http::verb::post, "/api/v1/users/active_workspace/members/me/role", R"({"role": "KING"})",
       400, "INVALID_ROLE"},
      {http::verb::post, "/api/v1/users/active_workspace/members/me/role", "{}", 400,
       "VALIDATION_ERROR"},
      {http::verb::post, "/api/v1/users/info/batch", R"({"ids": null})", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws, "{}", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws, R"({"name": "   "})", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws, R"({"name": 7})", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws, "{\"name\": \"" + std::string(256, 'a') + "\"}", 400,
       "VALIDATION_ERROR"},
      {http::verb::patch, ws, R"({"ws_settings": 1})", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws, R"({"ws_settings": {"auto_admission": {"enabled": "yes"}}})", 400,
       "VALIDATION_ERROR"},
      {http::verb::patch, ws, R"({"subdomain": "not a domain"})", 400, "INVALID_DOMAIN"},
      {http::verb::patch, "/api/v1/users/workspaces/" + unknown, R"({"name": "x"})", 404,
       "WORKSPACE_NOT_FOUND"},
      {http::verb::get, "/api/v1/users/workspaces/" + unknown + "/domain-info", "", 404,
       "WORKSPACE_NOT_FOUND"},
      {http::verb::post, "/api/v1/users/workspaces/nope/leave", "", 404, "WORKSPACE_NOT_FOUND"},
      {http::verb::patch, member_path(member, "/settings"), R"({"role": "KING"})", 400,
       "INVALID_ROLE"},
      {http::verb::patch, member_path(member, "/settings"), R"({"visibility": "hidden"})", 400,
       "INVALID_VISIBILITY"},
      {http::verb::patch, member_path(member, "/settings"), "{}", 400, "VALIDATION_ERROR"},
      {http::verb::patch, member_path(member, "/role"), R"({"role": 3})", 400, "VALIDATION_ERROR"},
      {http::verb::patch, ws + "/members/" + unknown + "/role", R"({"role": "GUEST"})", 404,
       "MEMBER_NOT_FOUND"},
      {http::verb::delete_, ws + "/members/abc", "", 404, "MEMBER_NOT_FOUND"},
      {http::verb::delete_, member_path(outsider), "", 404, "MEMBER_NOT_FOUND"},
      {http::verb::post, "/api/users/workspaces/" + workspace_id + "/members/" + unknown + "/block",
       "", 404, "MEMBER_NOT_FOUND"},
      {http::verb::post, ws + "/invitations", R"({"email": "nope"})", 400, "INVALID_EMAIL"},
      {http::verb::post, ws + "/invitations", R"({"email": 1})", 400, "VALIDATION_ERROR"},
      {http::verb::post, ws + "/invitations", R"({"email": "a@b.test", "role": "KING"})", 400,
       "INVALID_ROLE"},
      {http::verb::post, ws + "/invitations/batch", R"({"invitations": "x"})", 400,
       "VALIDATION_ERROR"},
      {http::verb::post, ws + "/invitations/batch", R"({"emails": []})", 400, "VALIDATION_ERROR"},
      {http::verb::get, "/api/v1/users/invitations/" + std::string(600, 'a'), "", 404,
       "INVITATION_NOT_FOUND"},
      {http::verb::post, "/api/v1/users/invitations/%zz/accept", "", 400, ""},
  };
  // Path and body are cut to 120 and 80 characters so that the long cases (the 600-character
  // token, the 256-character name, the 501 ids) keep the trace readable.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(http::to_string(c.method)) + " " + c.path.substr(0, 120) + " " +
                 c.body.substr(0, 80));
    service::testing::Headers headers = {{"Authorization", "Bearer " + owner.token}};
    // Bodiless GET, DELETE and POST cases go without a Content-Type, as an ordinary client would
    // send them.
    if (!c.body.empty()) headers.emplace_back("Content-Type", c.content_type);
    HttpResult r = client.request(c.method, c.path, c.body, headers);
    EXPECT_EQ(r.status, c.status) << r.body;
    json::value j = r.json();
    ASSERT_TRUE(j.is_object()) << r.body;
    // An error body may carry its message under "error" or under "detail"; either one passes.
    EXPECT_TRUE(j.as_object().contains("error") || j.as_object().contains("detail")) << r.body;
    if (!c.code.empty()) {
      EXPECT_EQ(j.at("code").as_string(), c.code) << r.body;
    }
  }

  // A request with no Authorization header at all is refused with 401.
  HttpResult anonymous = client.get("/api/v1/users/me/workspaces");
  EXPECT_EQ(anonymous.status, 401);

  // After every case: the name is still "Acme", the four fixture members are still active, and
  // member still has the MEMBER role.
  WorkspaceStore store(services().db, services().clock);
  EXPECT_EQ(store.find_workspace(workspace_id)->name, "Acme");
  EXPECT_EQ(store.count_active_members(workspace_id), 4);
  EXPECT_EQ(store.membership(workspace_id, member.id)->role, "MEMBER");
}

}  // namespace
}  // namespace nimbrel::service::workspaces::testing
