// Who may do what in a room, checked over HTTP: the service refuses everything the client hides.

#include <gtest/gtest.h>

#include "modules/rooms/room_roles.h"
#include "modules/rooms/rooms_test_support.h"

namespace nimbrel::service::rooms::testing {
namespace {

using RoomPermissions = RoomsFixture;

constexpr const char* kRoles[] = {"OWNER", "ADMIN", "MEMBER", "GUEST"};

// [viewer][target], in kRoles order: whether the viewer may remove the target / change the
// target's role. Nobody touches an owner; admins manage members and guests and may remove (but
// not re-role) other admins; members remove members and guests; guests do nothing.
constexpr bool kMayRemove[4][4] = {
    {false, true, true, true},
    {false, true, true, true},
    {false, false, true, true},
    {false, false, false, false},
};
constexpr bool kMayChangeRole[4][4] = {
    {false, true, true, true},
    {false, false, true, true},
    {false, false, false, false},
    {false, false, false, false},
};

TEST_F(RoomPermissions, RemoveAndChangeRoleByViewerRoleAndTargetRole) {
  for (int v = 0; v < 4; ++v) {
    for (int t = 0; t < 4; ++t) {
      for (bool remove : {true, false}) {
        const std::string viewer_role = kRoles[v];
        const std::string target_role = kRoles[t];
        SCOPED_TRACE(viewer_role + " " + (remove ? "removes " : "re-roles ") + target_role);
        // The owner made the room; the viewer and the target are two other people unless one of
        // them is that owner. A second owner can only come from the store.
        std::string room = create_room(owner);
        const Person& viewer = v == 0 ? owner : member;
        const Person& target = t == 0 && v != 0 ? owner : member2;
        if (v != 0) add(room, owner, viewer, viewer_role);
        if (&target != &owner) {
          add(room, owner, target, t == 0 ? "MEMBER" : target_role);
          if (t == 0) store().set_role(room, target.id, "OWNER");
        }

        const std::string new_role = target_role == "GUEST" ? "MEMBER" : "GUEST";
        HttpResult r =
            remove ? send(http::verb::delete_, room_path(room, "/members/" + target.id), viewer)
                   : send(http::verb::patch, room_path(room, "/members/" + target.id), viewer,
                          json::object{{"role", new_role}});
        const bool allowed = remove ? kMayRemove[v][t] : kMayChangeRole[v][t];
        if (allowed) {
          ASSERT_EQ(r.status, 200) << r.body;
          EXPECT_TRUE(r.json().at("success").as_bool());
          EXPECT_EQ(role_of(room, target), remove ? std::nullopt : std::optional(new_role));
        } else {
          ASSERT_EQ(r.status, 403) << r.body;
          EXPECT_FALSE(r.json().at("error").as_string().empty());
          EXPECT_EQ(role_of(room, target), std::optional(target_role));
        }
      }
    }
  }
}

TEST_F(RoomPermissions, RoomActionsByViewerRole) {
  struct Action {
    const char* name;
    bool allowed[4];  // by kRoles
  };
  // Settings (replies, default agent) are offered to everybody in the room.
  const Action actions[] = {
      {"rename", {true, true, false, false}},
      {"delete", {true, true, false, false}},
      {"add people", {true, true, true, false}},
      {"cancel someone else's invitation", {true, true, false, false}},
      {"change settings", {true, true, true, true}},
  };
  for (const auto& action : actions) {
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE(std::string(kRoles[v]) + " may " + action.name);
      std::string room = create_room(owner);
      if (v != 0) add(room, owner, member, kRoles[v]);
      const Person& viewer = v == 0 ? owner : member;
      // An invitation someone else sent.
      ASSERT_EQ(batch_add(room, owner,
                          json::array{json::object{{"id", "pending:newbie@acme.test"},
                                                   {"email", "newbie@acme.test"},
                                                   {"role", "MEMBER"},
                                                   {"workspace_role", "MEMBER"}}})
                    .json()
                    .at("invited_count"),
                1);
      HttpResult r;
      const std::string name = action.name;
      if (name == "rename") {
        r = send(http::verb::put, room_path(room, "/meta"), viewer,
                 json::object{{"name", "renamed"}});
      } else if (name == "delete") {
        r = send(http::verb::delete_, room_path(room), viewer);
      } else if (name == "add people") {
        r = batch_add(room, viewer,
                      json::array{json::object{
                          {"id", admin.id}, {"email", admin.email}, {"role", "MEMBER"}}});
      } else if (name == "change settings") {
        r = send(http::verb::put, room_path(room, "/meta"), viewer,
                 json::object{{"replies_enabled", true}, {"model", "nimbrelagent-max"}});
      } else {
        r = send(http::verb::post, room_path(room, "/invitations/cancel"), viewer,
                 json::object{{"email", "NEWBIE@acme.test"}});
      }
      EXPECT_EQ(r.status, action.allowed[v] ? 200 : 403) << r.body;
      if (r.status == 403) {
        EXPECT_FALSE(r.json().at("error").as_string().empty());
      }
    }
  }
}

TEST_F(RoomPermissions, AddingPeopleAlsoNeedsAWorkspaceRoleThatMayAddPeople) {
  std::string room = create_room(owner);
  add(room, owner, guest, "MEMBER");     // a workspace guest with a member's room role
  add(room, owner, external, "MEMBER");  // an external member
  json::array adam{json::object{{"id", admin.id}, {"email", admin.email}, {"role", "GUEST"}}};
  HttpResult refused = batch_add(room, guest, adam);
  EXPECT_EQ(refused.status, 403) << refused.body;
  EXPECT_EQ(code_of(refused), "CANNOT_ADD_MEMBERS");
  HttpResult allowed = batch_add(room, external, adam);
  ASSERT_EQ(allowed.status, 200) << allowed.body;
  EXPECT_EQ(allowed.json().at("added_count"), 1);
}

TEST_F(RoomPermissions, TheInviterMayCancelTheirOwnInvitation) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  add(room, owner, member2, "MEMBER");
  ASSERT_EQ(batch_add(room, member,
                      json::array{json::object{{"email", "friend@acme.test"}, {"role", "GUEST"}}})
                .json()
                .at("invited_count"),
            1);
  json::object cancel{{"email", "friend@acme.test"}};
  EXPECT_EQ(send(http::verb::post, room_path(room, "/invitations/cancel"), member2, cancel).status,
            403);
  EXPECT_EQ(send(http::verb::post, room_path(room, "/invitations/cancel"), member, cancel).status,
            200);
  HttpResult again = send(http::verb::post, room_path(room, "/invitations/cancel"), member, cancel);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.json().at("success"), false);
  EXPECT_EQ(again.json().at("message"), "There is no pending invitation for friend@acme.test");
}

TEST_F(RoomPermissions, LeavingHandsAnOwnedRoomOnAndAnOwnerAloneCannotLeave) {
  auto can_leave = [&](const std::string& room, const Person& who) {
    HttpResult r = get(room_path(room, "/members/can-leave"), who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().at("can_leave").as_bool();
  };
  auto leave = [&](const std::string& room, const Person& who) {
    return send(http::verb::delete_, room_path(room, "/members/" + who.id), who);
  };

  // A private thread: its only member cannot leave it (deleting it is the way out).
  std::string thread = create_room(owner, "Notes", true);
  EXPECT_FALSE(can_leave(thread, owner));
  HttpResult refused = leave(thread, owner);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(code_of(refused), "CANNOT_LEAVE");

  // With a guest only, still nobody could take over.
  add(thread, owner, guest, "GUEST");
  EXPECT_FALSE(can_leave(thread, owner));
  // With a member, the member becomes the owner; an admin would be preferred.
  add(thread, owner, member, "MEMBER");
  add(thread, owner, admin, "ADMIN");
  EXPECT_TRUE(can_leave(thread, owner));
  EXPECT_TRUE(can_leave(thread, guest));
  ASSERT_EQ(leave(thread, owner).status, 200);
  EXPECT_EQ(role_of(thread, owner), std::nullopt);
  EXPECT_EQ(role_of(thread, admin), std::optional<std::string>("OWNER"));
  EXPECT_EQ(role_of(thread, member), std::optional<std::string>("MEMBER"));
  // Leaving is also what a guest may do.
  EXPECT_EQ(leave(thread, guest).status, 200);
  // Someone who left is a stranger to the room.
  EXPECT_EQ(get(room_path(thread, "/meta"), owner).status, 403);
}

TEST_F(RoomPermissions, DirectMessagesKeepTheirPeople) {
  HttpResult made =
      send(http::verb::post, "/api/v1/channels", member,
           json::object{{"name", ""}, {"message", ""}, {"dm_user_ids", json::array{member2.id}}});
  ASSERT_EQ(made.status, 200) << made.body;
  std::string dm(made.json().at("channel_id").as_string());
  struct Case {
    const char* name;
    HttpResult result;
  };
  const Case cases[] = {
      {"rename",
       send(http::verb::put, room_path(dm, "/meta"), member, json::object{{"name", "ours"}})},
      {"add", batch_add(dm, member,
                        json::array{json::object{
                            {"id", admin.id}, {"email", admin.email}, {"role", "MEMBER"}}})},
      {"remove", send(http::verb::delete_, room_path(dm, "/members/" + member2.id), member)},
      {"leave", send(http::verb::delete_, room_path(dm, "/members/" + member.id), member)},
      {"role", send(http::verb::patch, room_path(dm, "/members/" + member2.id), member,
                    json::object{{"role", "ADMIN"}})},
      // The person who started it owns it; the other one is a member and may not delete it.
      {"member deletes", send(http::verb::delete_, room_path(dm), member2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.status, 403) << c.result.body;
    EXPECT_FALSE(c.result.json().at("error").as_string().empty());
  }
  EXPECT_EQ(get(room_path(dm, "/members/can-leave"), member).json().at("can_leave"), false);
  EXPECT_EQ(send(http::verb::delete_, room_path(dm), member).status, 200);
}

TEST(RoomRoles, NormalisesRoleTextsAsTheClientDoes) {
  EXPECT_EQ(parse_room_role("administrator"), std::optional<std::string>("ADMIN"));
  EXPECT_EQ(parse_room_role("Owner"), std::optional<std::string>("OWNER"));
  EXPECT_EQ(parse_room_role(""), std::nullopt);
  EXPECT_EQ(parse_room_role("EXTERNAL_MEMBER"), std::nullopt);
}

}  // namespace
}  // namespace nimbrel::service::rooms::testing
