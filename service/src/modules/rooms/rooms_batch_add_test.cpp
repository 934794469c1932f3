// Adding people to a room: members of the workspace join at once, everybody else is invited to
// the workspace and the room, and accepting that invitation leads into the room.

#include <gtest/gtest.h>

#include <map>

#include "core/url.h"
#include "modules/rooms/rooms_test_support.h"

namespace nimbrel::service::rooms::testing {
namespace {

using RoomBatchAdd = RoomsFixture;

// Builds one batch entry. An empty id leaves the "id" key out, so the server has only the e-mail
// to resolve the person by. The role defaults to MEMBER when not given.
json::object entry(std::string id, std::string email, std::string role = "MEMBER") {
  json::object e{{"email", std::move(email)}, {"role", std::move(role)}};
  if (!id.empty()) e["id"] = std::move(id);
  return e;
}

// Keys each result by its "email". A result whose email is not a string is stored under "?", so a
// later `at` with the expected address throws and fails the test instead of matching by accident.
std::map<std::string, json::object> results_by_email(const json::value& answer) {
  std::map<std::string, json::object> out;
  for (const auto& r : answer.at("results").as_array()) {
    const auto& email = r.at("email");
    out[email.is_string() ? std::string(email.as_string()) : "?"] = r.as_object();
  }
  return out;
}

// Eight entries with four outcomes. Added: 1 (member). Invited: 2 (the "pending:" id and the
// unknown address). Errors: 4 (bad address, id and address disagreeing, owner role, unknown id).
// member2's already_member result counts in none of the three, yet it still reports success.
TEST_F(RoomBatchAdd, EachEntrySucceedsOrFailsOnItsOwn) {
  std::string room = create_room(owner);
  add(room, owner, member2, "MEMBER");
  HttpResult r = batch_add(
      room, owner,
      json::array{
          entry(member.id, member.email),    // added
          entry(member2.id, member2.email),  // already in the room
          entry("pending:new.person@acme.test", "new.person@acme.test", "GUEST"),  // invited
          entry("", "Stranger@Elsewhere.test"),                          // unknown address: invited
          entry("", "not-an-address"),                                   // invalid
          entry(admin.id, "someone.else@acme.test"),                     // id and address disagree
          entry(guest.id, guest.email, "OWNER"),                         // nobody is added as owner
          entry("11111111-1111-4111-8111-111111111111", "x@acme.test"),  // unknown id
      });
  ASSERT_EQ(r.status, 200) << r.body;
  json::value answer = r.json();
  EXPECT_EQ(answer.at("added_count"), 1);
  EXPECT_EQ(answer.at("invited_count"), 2);
  EXPECT_EQ(answer.at("error_count"), 4);
  // Failed entries do not fail the request: the client reads them from the results.
  EXPECT_TRUE(answer.at("success").as_bool());
  auto results = results_by_email(answer);
  EXPECT_EQ(results.at(member.email).at("status"), "added");
  EXPECT_EQ(results.at(member2.email).at("status"), "already_member");
  EXPECT_TRUE(results.at(member2.email).at("success").as_bool());
  EXPECT_EQ(results.at("new.person@acme.test").at("status"), "invited");
  // The address was sent in mixed case; the answer reports it lower-cased, which is why the lookup
  // uses lower case.
  EXPECT_EQ(results.at("stranger@elsewhere.test").at("status"), "invited");
  for (const char* failed : {"not-an-address", "someone.else@acme.test", "x@acme.test"}) {
    SCOPED_TRACE(failed);
    EXPECT_FALSE(results.at(failed).at("success").as_bool());
    EXPECT_FALSE(results.at(failed).at("error").as_string().empty());
  }
  // An OWNER role is refused with a code rather than lowered to a lesser role.
  EXPECT_EQ(results.at(guest.email).at("code"), "CANNOT_GRANT_OWNER");

  // The room lists the invited people as pending; the workspace lists them as invited.
  std::map<std::string, json::object> listed;
  const json::value members_page = get(room_path(room, "/members"), owner).json();
  for (const auto& m : members_page.at("members").as_array()) {
    listed[std::string(m.at("email").as_string())] = m.as_object();
  }
  // Five rows: owner, member2, the newly added member, and the two pending invitees. The failed
  // entries leave no row.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_TRUE(listed.at("new.person@acme.test").at("is_invite_pending").as_bool());
  EXPECT_EQ(listed.at("new.person@acme.test").at("role"), "GUEST");
  EXPECT_EQ(listed.at("new.person@acme.test").at("invited_by"), json::value(owner.id));
  EXPECT_FALSE(listed.at(member.email).at("is_invite_pending").as_bool());
  // invited_by records the requester for direct additions as well as for invitations.
  EXPECT_EQ(listed.at(member.email).at("invited_by"), json::value(owner.id));
  auto& workspace = directory(services()).workspaces();
  // The stranger had no account before. The invitation produced a user record for the address and
  // an INVITED workspace membership for it.
  auto stranger = services().users.find_by_email("stranger@elsewhere.test");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(workspace.membership(workspace_id, stranger->id)->status, "INVITED");

  // Asking again changes nothing and counts nobody.
  HttpResult again = batch_add(
      room, owner, json::array{entry("", "new.person@acme.test"), entry(member.id, member.email)});
  // The repeat finds one invitation already pending and one member already in. Neither is counted,
  // not even as an error.
  EXPECT_EQ(again.json().at("added_count"), 0);
  EXPECT_EQ(again.json().at("invited_count"), 0);
  EXPECT_EQ(again.json().at("error_count"), 0);
}

// Each row pairs an inviter, the workspace role asked and the role expected. A MEMBER inviter
// cannot grant above MEMBER. An owner asking OWNER gets ADMIN. An external inviter yields
// EXTERNAL_MEMBER whatever is asked.
TEST_F(RoomBatchAdd, TheWorkspaceRoleOfAnInviteeIsCappedAtTheInvitersRank) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  add(room, owner, external, "MEMBER");
  struct Case {
    const Person* inviter;
    const char* asked;
    const char* given;
  };
  const Case cases[] = {
      {&member, "ADMIN", "MEMBER"},
      {&member, "OWNER", "MEMBER"},
      {&member, "GUEST", "GUEST"},
      {&owner, "OWNER", "ADMIN"},  // owners are made in the workspace settings only
      {&owner, "ADMIN", "ADMIN"},
      {&external, "MEMBER", "EXTERNAL_MEMBER"},
      {&external, "ADMIN", "EXTERNAL_MEMBER"},
      {&member, "", "GUEST"},  // not given: the least
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inviter->name) + " asks " + c.asked);
    // A fresh address per case, so an invitation left pending by an earlier case cannot turn a
    // later one into a no-op.
    std::string email = "invitee" + std::to_string(n++) + "@new.test";
    json::object e = entry("pending:" + email, email, "GUEST");
    // `*c.asked` is false only for the empty string, so the last case sends no workspace_role at
    // all.
    if (*c.asked) e["workspace_role"] = c.asked;
    HttpResult r = batch_add(room, *c.inviter, json::array{e});
    ASSERT_EQ(r.status, 200) << r.body;
    const json::value body = r.json();
    const auto& result = body.at("results").at(0);
    ASSERT_EQ(result.at("status"), "invited") << r.body;
    EXPECT_EQ(result.at("workspace_role"), c.given);
    // Checks the stored workspace membership as well as the answer, so the cap is known to be
    // applied and not only reported.
    auto person = services().users.find_by_email(email);
    EXPECT_EQ(directory(services()).workspaces().membership(workspace_id, person->id)->role,
              c.given);
  }
}

TEST_F(RoomBatchAdd, AcceptingTheInvitationJoinsTheRoomsItCameWith) {
  std::string room = create_room(owner);
  std::string other = create_room(owner, "second-room");
  HttpResult invited = batch_add(room, owner,
                                 json::array{json::object{{"id", "pending:newbie@acme.test"},
                                                          {"email", "newbie@acme.test"},
                                                          {"role", "GUEST"},
                                                          {"workspace_role", "MEMBER"}}});
  ASSERT_EQ(invited.status, 200) << invited.body;
  // The token comes from the first room's invitation only. The second room's invitation rides on
  // the same pending person.
  std::string token(invited.json().at("results").at(0).at("token").as_string());
  // A second room asks the same person in the meantime.
  ASSERT_EQ(batch_add(other, owner, json::array{entry("", "newbie@acme.test")})
                .json()
                .at("invited_count"),
            1);

  Person newbie = join("newbie@acme.test", "Newbie");
  // Having an account is not enough: before accepting, the room still refuses the newcomer.
  EXPECT_EQ(get(room_path(room, "/meta"), newbie).status, 403);
  HttpResult accepted = send(
      http::verb::post, "/api/v1/users/invitations/" + percent_encode(token) + "/accept", newbie);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  // The answer names the room whose invitation carried the token, not the second room.
  EXPECT_EQ(accepted.json().at("channel_id"), json::value(room));
  EXPECT_EQ(accepted.json().at("workspace_id"), json::value(workspace_id));

  HttpResult meta = get(room_path(room, "/meta"), newbie);
  ASSERT_EQ(meta.status, 200) << meta.body;
  EXPECT_EQ(meta.json().at("meta").at("ownership_level"), "GUEST");
  // The second room's invitation used the entry's default role MEMBER, and the same acceptance
  // honoured it alongside the first room's GUEST.
  EXPECT_EQ(role_of(other, newbie), std::optional<std::string>("MEMBER"));
  const json::value members_page = get(room_path(room, "/members"), owner).json();
  for (const auto& m : members_page.at("members").as_array()) {
    // After acceptance no row of the member list is still marked pending.
    EXPECT_FALSE(m.at("is_invite_pending").as_bool()) << m;
  }
  // The link used again still leads into the room.
  HttpResult again = send(http::verb::post,
                          "/api/v1/users/invitations/" + percent_encode(token) + "/accept", newbie);
  EXPECT_EQ(again.json().at("already_accepted"), true);
  EXPECT_EQ(again.json().at("channel_id"), json::value(room));
}

TEST_F(RoomBatchAdd, CancellingTheOnlyInvitationWithdrawsTheWorkspaceInvitationToo) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  HttpResult invited =
      batch_add(room, member, json::array{entry("pending:late@acme.test", "late@acme.test")});
  std::string token(invited.json().at("results").at(0).at("token").as_string());
  auto late = services().users.find_by_email("late@acme.test");
  ASSERT_TRUE(late);
  ASSERT_EQ(send(http::verb::post, room_path(room, "/invitations/cancel"), member,
                 json::object{{"email", "late@acme.test"}})
                .status,
            200);
  // Cancelling the only room invitation took the workspace membership away with it.
  EXPECT_FALSE(directory(services()).workspaces().membership(workspace_id, late->id));
  Person person = join("late@acme.test", "Late");
  HttpResult accept = send(
      http::verb::post, "/api/v1/users/invitations/" + percent_encode(token) + "/accept", person);
  // The old token no longer works (410), and no room role appears.
  EXPECT_EQ(accept.status, 410) << accept.body;
  EXPECT_EQ(role_of(room, person), std::nullopt);
  // Invited again by a member: the withdrawn invitation does not count as a removal.
  EXPECT_EQ(
      batch_add(room, member, json::array{entry("", "late@acme.test")}).json().at("invited_count"),
      1);
}

TEST_F(RoomBatchAdd, SomeoneRemovedFromTheWorkspaceIsInvitedBackByAdminsOnly) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  // member2 is deactivated in the workspace but was never in the room.
  directory(services()).workspaces().set_status(workspace_id, member2.id, "DEACTIVATED");
  json::array back{entry(member2.id, member2.email)};
  HttpResult refused = batch_add(room, member, back);
  EXPECT_EQ(refused.json().at("error_count"), 1) << refused.body;
  // A plain member asking them back gets a per-entry error. The owner sending the identical entry
  // gets an invitation.
  EXPECT_EQ(refused.json().at("results").at(0).at("code"), "REMOVED_FROM_WORKSPACE");
  HttpResult invited = batch_add(room, owner, back);
  EXPECT_EQ(invited.json().at("invited_count"), 1) << invited.body;
}

TEST_F(RoomBatchAdd, RefusesMalformedRequestsAsAWhole) {
  std::string room = create_room(owner);
  struct Case {
    const char* name;
    json::value body;
  };
  json::array too_many;
  // 101 entries, one past a limit of a hundred.
  for (int i = 0; i < 101; ++i) too_many.push_back(entry("", "p" + std::to_string(i) + "@x.test"));
  const Case cases[] = {
      {"no members", json::object{}},
      {"not a list", json::object{{"members", "x"}}},
      {"empty", json::object{{"members", json::array{}}}},
      {"over a hundred", json::object{{"members", too_many}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResult r = send(http::verb::post, room_path(room, "/members/batch"), owner, c.body);
    // Each malformed body is refused with 400 for the whole request, instead of a 200 carrying
    // per-entry errors.
    EXPECT_EQ(r.status, 400) << r.body;
  }
}

}  // namespace
}  // namespace nimbrel::service::rooms::testing
