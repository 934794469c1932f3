// The rules a real service enforces on workspaces and their members.

#include <gtest/gtest.h>

#include "core/url.h"
#include "modules/workspaces/workspace_test_support.h"

namespace nimbrel::service::workspaces::testing {
namespace {

using WorkspacesRules = TeamFixture;

// Returns the response's "code" field, or "" when the body is not a JSON object or has no code, so
// a mismatch shows up as a failed comparison instead of a throw on a missing key.
std::string code_of(const HttpResult& r) {
  auto j = r.json();
  return j.is_object() && j.as_object().contains("code") ? std::string(j.at("code").as_string())
                                                         : "";
}

// Every case is an action its actor may not take, and each must answer 403 with the listed code:
// members lack admin rights, admins cannot manage owners, grant ownership or change their own
// role, a member cannot raise their own role, the owner cannot block themselves, and outsiders are
// refused as non-members. The checks after the loop confirm that nothing changed.
TEST_F(WorkspacesRules, OnlyOwnersAndAdminsAdminister) {
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  struct Case {
    const char* name;
    const Person* actor;
    http::verb method;
    std::string path;
    json::value body;
    const char* code;
  };
  const Case cases[] = {
      {"member renames", &member, http::verb::patch, ws, json::object{{"name", "X"}},
       "NOT_WORKSPACE_ADMIN"},
      {"member invites", &member, http::verb::post, ws + "/invitations",
       json::object{{"email", "z@acme.test"}}, "NOT_WORKSPACE_ADMIN"},
      {"member blocks", &member, http::verb::post, member_path(admin, "/block"), nullptr,
       "NOT_WORKSPACE_ADMIN"},
      {"member removes", &member, http::verb::delete_, member_path(admin), nullptr,
       "NOT_WORKSPACE_ADMIN"},
      {"member changes a role", &member, http::verb::patch, member_path(admin, "/role"),
       json::object{{"role", "GUEST"}}, "NOT_WORKSPACE_ADMIN"},
      {"admin demotes the owner", &admin, http::verb::patch, member_path(owner, "/settings"),
       json::object{{"role", "MEMBER"}}, "CANNOT_MANAGE_OWNER"},
      {"admin removes the owner", &admin, http::verb::delete_, member_path(owner), nullptr,
       "CANNOT_MANAGE_OWNER"},
      {"admin makes an owner", &admin, http::verb::patch, member_path(member, "/role"),
       json::object{{"role", "OWNER"}}, "CANNOT_GRANT_OWNER"},
      {"admin changes own role", &admin, http::verb::patch, member_path(admin, "/role"),
       json::object{{"role", "OWNER"}}, "CANNOT_CHANGE_OWN_ROLE"},
      {"member raises own role", &member, http::verb::post,
       "/api/v1/users/active_workspace/members/me/role", json::object{{"role", "ADMIN"}},
       "ROLE_ESCALATION"},
      {"owner blocks self", &owner, http::verb::post, member_path(owner, "/block"), nullptr,
       "CANNOT_BLOCK_SELF"},
      {"outsider reads domain info", &outsider, http::verb::get, ws + "/domain-info", nullptr,
       "NOT_A_MEMBER"},
      {"outsider blocks", &outsider, http::verb::post, member_path(member, "/block"), nullptr,
       "NOT_A_MEMBER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null body goes out as a bare request carrying only the bearer header, which also covers
    // DELETE and GET, verbs that post() does not send.
    HttpResult r =
        c.body.is_null()
            ? client.request(c.method, c.path, "", {{"Authorization", "Bearer " + c.actor->token}})
            : send(c.method, c.path, *c.actor, c.body);
    // Every refusal here is 403; only the code tells the cases apart.
    EXPECT_EQ(r.status, 403) << r.body;
    EXPECT_EQ(code_of(r), c.code) << r.body;
  }
  // Nothing changed.
  WorkspaceStore store(services().db, services().clock);
  EXPECT_EQ(store.find_workspace(workspace_id)->name, "Acme");
  EXPECT_EQ(store.membership(workspace_id, owner.id)->role, "OWNER");
  EXPECT_EQ(store.membership(workspace_id, admin.id)->role, "ADMIN");
  EXPECT_FALSE(store.membership(workspace_id, admin.id)->is_blocked);
}

// Blocking keeps the membership (is_workspace_member stays true) but turns can_post off, and the
// block shows on the member's own workspace entry; unblocking turns posting back on.
TEST_F(WorkspacesRules, BlockedMembersStayMembersButCannotPost) {
  EXPECT_TRUE(services().can_post(member.id, workspace_id));
  // Blocks through the "/api/users" prefix, while the unblock below uses "/api/v1/users"; both
  // succeed.
  ASSERT_EQ(
      post("/api/users/workspaces/" + workspace_id + "/members/" + member.id + "/block", admin)
          .status,
      200);
  EXPECT_FALSE(services().can_post(member.id, workspace_id));
  EXPECT_TRUE(services().is_workspace_member(member.id, workspace_id));
  // The outsider cannot post either, having no membership at all.
  EXPECT_FALSE(services().can_post(outsider.id, workspace_id));
  json::value list = get("/api/users/me/workspaces", member).json();
  EXPECT_TRUE(list.at("workspaces").at(0).at("is_blocked").as_bool());

  // Owners cannot be silenced, not even by another owner.
  ASSERT_EQ(
      send(http::verb::patch, member_path(admin, "/role"), owner, json::object{{"role", "OWNER"}})
          .status,
      200);
  // The owner has just made admin an owner too, so this is one owner blocking another, and it is
  // still refused with CANNOT_BLOCK_OWNER.
  HttpResult r = post(member_path(owner, "/block"), admin);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(code_of(r), "CANNOT_BLOCK_OWNER");

  ASSERT_EQ(
      post("/api/v1/users/workspaces/" + workspace_id + "/members/" + member.id + "/unblock", admin)
          .status,
      200);
  EXPECT_TRUE(services().can_post(member.id, workspace_id));
}

// With one active owner, leaving answers 409 LAST_OWNER with a non-empty message, stepping down
// through "/members/me/role" answers LAST_OWNER too, and the owner stays a member. Once a second
// owner exists, the first may leave.
TEST_F(WorkspacesRules, TheLastOwnerCannotLeaveOrStepDown) {
  const std::string leave = "/api/v1/users/workspaces/" + workspace_id + "/leave";
  HttpResult r = post(leave, owner);
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(code_of(r), "LAST_OWNER");
  EXPECT_FALSE(r.json().at("error").as_string().empty());
  r = post("/api/v1/users/active_workspace/members/me/role", owner,
           json::object{{"role", "MEMBER"}});
  EXPECT_EQ(code_of(r), "LAST_OWNER");
  EXPECT_TRUE(services().is_workspace_member(owner.id, workspace_id));

  // With a second owner, either may go.
  ASSERT_EQ(send(http::verb::patch, member_path(admin, "/settings"), owner,
                 json::object{{"role", "OWNER"}, {"visibility", "scoped"}})
                .status,
            200);
  // admin was promoted with scoped visibility requested alongside OWNER; the store check at the
  // end expects "public", so an owner's membership is public whatever was asked for.
  r = post(leave, owner);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_FALSE(services().is_workspace_member(owner.id, workspace_id));
  // Leaving moved the active workspace away, to a fresh personal one.
  json::value list = get("/api/v1/users/me/workspaces", owner).json();
  // The active workspace no longer points at Acme, and the first workspace listed is a personal
  // one.
  EXPECT_NE(list.at("active_workspace_id").as_string(), workspace_id);
  EXPECT_EQ(list.at("workspaces").at(0).at("type").as_string(), "PERSONAL");
  // The new owner was forced public.
  WorkspaceStore store(services().db, services().clock);
  EXPECT_EQ(store.membership(workspace_id, admin.id)->visibility, "public");
}

// One invitation traced from creation through listing, onboarding, lookup, a wrong-person attempt
// and acceptance, then a repeated acceptance and an unknown token.
TEST_F(WorkspacesRules, InvitationIsCreatedLookedUpAndAcceptedOnce) {
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  // The e-mail is sent in mixed case and the role in lower case; the role comes back as "GUEST",
  // and the lower-case search "nina" below still finds the invitee.
  HttpResult r = post(ws + "/invitations", admin,
                      json::object{{"email", "Nina@Acme.test"}, {"role", "guest"}});
  ASSERT_EQ(r.status, 200) << r.body;
  std::string token(r.json().at("invitation").at("token").as_string());
  EXPECT_EQ(r.json().at("invitation").at("role").as_string(), "GUEST");

  // Listed as invited before acceptance, without being a member.
  json::value page = get("/api/v1/users/active_workspace/members?q=nina", owner).json();
  ASSERT_EQ(page.at("members").as_array().size(), 1u);
  EXPECT_EQ(page.at("members").at(0).at("status").as_string(), "INVITED");
  std::string nina_id(page.at("members").at(0).at("id").as_string());
  EXPECT_FALSE(services().is_workspace_member(nina_id, workspace_id));

  Person nina = join("nina@acme.test", "Nina");
  EXPECT_EQ(nina.id, nina_id);
  // Onboarding for someone with a pending invitation reports the action "pending_invitations" and
  // names the inviting workspace.
  json::value onboarding = post("/api/v1/users/onboarding", nina).json();
  EXPECT_EQ(onboarding.at("action").as_string(), "pending_invitations");
  EXPECT_EQ(onboarding.at("invitations").at(0).at("workspace_id").as_string(), workspace_id);

  // The token travels percent-encoded; encode every byte to be sure it is decoded.
  std::string encoded;
  // Every byte becomes %XX with upper-case hex: for 'a' (0x61), c >> 4 is 6 and c & 15 is 1,
  // giving "%61".
  for (unsigned char c : token) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    encoded += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  r = get("/api/v1/users/invitations/" + encoded, nina);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json().at("invitation").at("status").as_string(), "pending");
  EXPECT_EQ(r.json().at("invitation").at("workspace_name").as_string(), "Acme");

  // The outsider holds the token but signed in with a different e-mail, so accepting is refused
  // with INVITATION_EMAIL_MISMATCH.
  r = post("/api/v1/users/invitations/" + encoded + "/accept", outsider);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(code_of(r), "INVITATION_EMAIL_MISMATCH");

  // The first acceptance makes nina a member with the invited GUEST role; already_accepted is
  // false and channel_id is null.
  r = post("/api/v1/users/invitations/" + encoded + "/accept", nina);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json().at("workspace_id").as_string(), workspace_id);
  EXPECT_FALSE(r.json().at("already_accepted").as_bool());
  EXPECT_TRUE(r.json().at("channel_id").is_null());
  EXPECT_TRUE(services().is_workspace_member(nina.id, workspace_id));
  json::value list = get("/api/v1/users/me/workspaces", nina).json();
  EXPECT_EQ(list.at("workspaces").at(0).at("role").as_string(), "GUEST");

  // Accepting again, this time with the raw token, still answers 200 but flags already_accepted,
  // so the encoded and raw forms name the same invitation.
  r = post("/api/v1/users/invitations/" + token + "/accept", nina);
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.json().at("already_accepted").as_bool());

  // A token that matches no invitation gets 404 INVITATION_NOT_FOUND.
  r = post("/api/v1/users/invitations/not-a-real-token/accept", nina);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(code_of(r), "INVITATION_NOT_FOUND");
}

// Covers three refusals: a link voided by removing the invitee, an invitation to someone already
// active, and an expired token. It also covers a batch that carries on past its failures.
TEST_F(WorkspacesRules, ExpiredRevokedAndDuplicateInvitationsAreRefused) {
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  auto invite = [&](const std::string& email) {
    HttpResult r = post(ws + "/invitations", owner, json::object{{"email", email}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("invitation").at("token").as_string());
  };
  // Removing an invited person voids their link.
  Person gone = join("gone@acme.test", "Gone");
  // gone signs in before being invited, so member_path(gone) names their invited row; deleting it
  // succeeds, and afterwards the link answers 410 and grants no membership.
  std::string token = invite(gone.email);
  ASSERT_EQ(client
                .request(http::verb::delete_, member_path(gone), "",
                         {{"Authorization", "Bearer " + owner.token}})
                .status,
            200);
  EXPECT_EQ(post("/api/v1/users/invitations/" + token + "/accept", gone).status, 410);
  EXPECT_FALSE(services().is_workspace_member(gone.id, workspace_id));

  // Inviting someone who is already an active member is a 409 conflict.
  HttpResult r = post(ws + "/invitations", owner, json::object{{"email", member.email}});
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(code_of(r), "ALREADY_MEMBER");

  // A batch reports each failure and still makes the rest.
  r = post(ws + "/invitations/batch", owner,
           json::object{{"emails", json::array{"new@acme.test", "not-an-email", member.email}}});
  // The batch as a whole answers 200 with one invitation made and the two failures listed in the
  // order of the input.
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json().at("invitations").as_array().size(), 1u);
  ASSERT_EQ(r.json().at("failed").as_array().size(), 2u);
  EXPECT_EQ(r.json().at("failed").at(0).at("code").as_string(), "INVALID_EMAIL");
  EXPECT_EQ(r.json().at("failed").at(1).at("code").as_string(), "ALREADY_MEMBER");

  // Last, because it moves the clock past every token's lifetime.
  Person late = join("late@acme.test", "Late");
  std::string late_token = invite(late.email);
  // Eight days is enough to pass the invitation's lifetime here; the test only relies on the clock
  // being past expiry.
  services().clock.advance(std::chrono::hours(24 * 8));
  // late's session token is fetched again after the clock jump, so the request is judged on the
  // invitation rather than on the session.
  late.token = server.access_token(late.email);
  r = post("/api/v1/users/invitations/" + late_token + "/accept", late);
  // An expired invitation answers 410 with INVITATION_EXPIRED; the voided link above is checked by
  // its status alone.
  EXPECT_EQ(r.status, 410);
  EXPECT_EQ(code_of(r), "INVITATION_EXPIRED");
}

// Auto-admission can only be turned on for the domain inferred from the owner's address. Once
// enabled, a new user of that domain is joined as MEMBER with the workspace active, while users of
// other domains get a personal workspace of their own. A removed member is not let back in, and
// clearing the settings stops further admissions.
TEST_F(WorkspacesRules, AutoAdmissionJoinsNewcomersOfTheVerifiedDomainOnly) {
  const std::string ws = "/api/v1/users/workspaces/" + workspace_id;
  // The domain is given as "ACME.test", and domain-info later reports the subdomain as
  // "acme.test".
  json::object enable{
      {"subdomain", "acme.test"},
      {"ws_settings", {{"auto_admission", {{"enabled", true}, {"domain", "ACME.test"}}}}}};
  json::object foreign{
      {"subdomain", "gmail.com"},
      {"ws_settings", {{"auto_admission", {{"enabled", true}, {"domain", "gmail.com"}}}}}};
  // gmail.com is not the domain inferred for this workspace, so enabling it is refused as
  // DOMAIN_NOT_VERIFIED.
  HttpResult r = send(http::verb::patch, ws, owner, foreign);
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(code_of(r), "DOMAIN_NOT_VERIFIED");

  json::value info = get(ws + "/domain-info", owner).json();
  EXPECT_EQ(info.at("inferred_domain").as_string(), "acme.test");
  EXPECT_FALSE(info.at("auto_admission_enabled").as_bool());

  ASSERT_EQ(send(http::verb::patch, ws, owner, enable).status, 200);
  // A plain member can read the domain info too, and sees the settings just saved.
  info = get(ws + "/domain-info", member).json();
  EXPECT_EQ(info.at("current_subdomain").as_string(), "acme.test");
  EXPECT_TRUE(info.at("auto_admission_enabled").as_bool());

  // The mixed-case address still matches the domain: the newcomer's only workspace is Acme, with
  // role MEMBER, and it is their active one.
  Person newcomer = join("newcomer@ACME.test", "Newcomer");
  json::value list = get("/api/v1/users/me/workspaces", newcomer).json();
  ASSERT_EQ(list.at("workspaces").as_array().size(), 1u);
  EXPECT_EQ(list.at("workspaces").at(0).at("id").as_string(), workspace_id);
  EXPECT_EQ(list.at("workspaces").at(0).at("role").as_string(), "MEMBER");
  EXPECT_EQ(list.at("active_workspace_id").as_string(), workspace_id);

  // Other domains get a personal workspace of their own instead.
  list = get("/api/v1/users/me/workspaces", outsider).json();
  ASSERT_EQ(list.at("workspaces").as_array().size(), 1u);
  EXPECT_EQ(list.at("workspaces").at(0).at("type").as_string(), "PERSONAL");
  EXPECT_EQ(list.at("workspaces").at(0).at("role").as_string(), "OWNER");

  // Someone who was removed is not let back in by their domain.
  ASSERT_EQ(client
                .request(http::verb::delete_, member_path(member), "",
                         {{"Authorization", "Bearer " + owner.token}})
                .status,
            200);
  get("/api/v1/users/me/workspaces", member);
  // The member's list is fetched first, as for the newcomer, so an admission on that request would
  // already have happened; the removed member still stays out.
  EXPECT_FALSE(services().is_workspace_member(member.id, workspace_id));

  // Nulls clear both the subdomain and the admission domain; after that a new acme.test user is
  // not admitted, and current_subdomain reads as "".
  json::object disable{
      {"subdomain", nullptr},
      {"ws_settings", {{"auto_admission", {{"enabled", false}, {"domain", nullptr}}}}}};
  ASSERT_EQ(send(http::verb::patch, ws, owner, disable).status, 200);
  Person later = join("later@acme.test", "Later");
  get("/api/v1/users/me/workspaces", later);
  EXPECT_FALSE(services().is_workspace_member(later.id, workspace_id));
  info = get(ws + "/domain-info", owner).json();
  EXPECT_EQ(info.at("current_subdomain").as_string(), "");
}

// Switching to a workspace requires membership, and the realtime ticket route answers by asking
// this module's membership check.
TEST_F(WorkspacesRules, SwitchingNeedsMembership) {
  HttpResult r = post("/api/v1/users/active_workspace", outsider,
                      json::object{{"workspace_id", workspace_id}});
  EXPECT_EQ(r.status, 403);
  // The gateway's reconnection stops on this text.
  EXPECT_EQ(r.json().at("error").as_string(), "Not a member of this workspace");
  // The outsider's active workspace, read from their list, is their personal one, and switching to
  // it succeeds.
  json::value list = get("/api/v1/users/me/workspaces", outsider).json();
  std::string personal(list.at("active_workspace_id").as_string());
  ASSERT_EQ(
      post("/api/v1/users/active_workspace", outsider, json::object{{"workspace_id", personal}})
          .status,
      200);
  // The ticket route asks this module.
  r = get("/api/v1/workspaces/" + workspace_id + "/realtime/ticket", outsider);
  // The outsider is refused a ticket for Acme, while a member gets one.
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(get("/api/v1/workspaces/" + workspace_id + "/realtime/ticket", member).status, 200);
}

}  // namespace
}  // namespace nimbrel::service::workspaces::testing
