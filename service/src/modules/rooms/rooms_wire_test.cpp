// The rooms requests as the client sends and reads them: creation and names, the room record,
// meta updates, its 403/404 answers, member lists and lookups, and read markers.

#include <gtest/gtest.h>

#include "modules/rooms/room_names.h"
#include "modules/rooms/rooms_test_support.h"

namespace nimbrel::service::rooms::testing {
namespace {

using RoomsWire = RoomsFixture;

// check_room_name trims first and then applies its rules to the trimmed text. So a name of 30 'a'
// characters passes and 31 fails, but 30 'a' characters padded with spaces still pass. Empty or
// all-space text counts as missing.
TEST(RoomNames, FollowTheRulesTheClientShows) {
  struct Case {
    std::string text;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {std::string(30, 'a'), nullptr},
      {"  padded name  ", nullptr},
      {"team-[x] 100% & $@?(){}#_", nullptr},
      {std::string(31, 'a'), "Name must be less than 30 characters"},
      {"  " + std::string(30, 'a') + "  ", nullptr},  // the trimmed text counts
      {"", "Name is required"},
      {"   ", "Name is required"},
      {"two  spaces", "Name cannot contain consecutive spaces"},
      {"hello!",
       "Name contains invalid characters. Only letters, numbers, spaces, and special "
       "characters (- _ [ ] % & $ @ ? ( ) { } #) are allowed"},
      {"caf\xc3\xa9",
       "Name contains invalid characters. Only letters, numbers, spaces, and "
       "special characters (- _ [ ] % & $ @ ? ( ) { } #) are allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NameCheck check = check_room_name(c.text);
    if (c.error) {
      EXPECT_EQ(check.error, std::optional<std::string>(c.error));
    } else {
      EXPECT_EQ(check.error, std::nullopt);
    }
  }
  EXPECT_EQ(check_room_name("  padded name  ").name, "padded name");
}

TEST_F(RoomsWire, CreatesChannelsAndThreadsWhereAllowed) {
  HttpResult bad =
      send(http::verb::post, "/api/v1/channels", member,
           json::object{{"name", "two  spaces"}, {"message", ""}, {"is_thread", false}});
  EXPECT_EQ(bad.status, 400);
  // The API returns the same message that check_room_name produces, as a 400 with that text in
  // "error".
  EXPECT_EQ(bad.json().at("error"), "Name cannot contain consecutive spaces");

  // A personal workspace has no channels, but threads.
  Person solo = join("solo@alone.test", "Solo");
  ASSERT_EQ(get("/api/v1/users/me/workspaces", solo).status, 200);  // makes the personal one
  HttpResult channel = send(http::verb::post, "/api/v1/channels", solo,
                            json::object{{"name", "mine"}, {"message", ""}, {"is_thread", false}});
  // In a personal workspace only channels are refused, with the code CHANNELS_NEED_TEAM. A thread
  // with the same name is still created.
  EXPECT_EQ(channel.status, 403);
  EXPECT_EQ(code_of(channel), "CHANNELS_NEED_TEAM");
  HttpResult thread = send(http::verb::post, "/api/v1/channels", solo,
                           json::object{{"name", "mine"}, {"message", ""}, {"is_thread", true}});
  EXPECT_EQ(thread.status, 200) << thread.body;

  // Someone the workspace blocked from posting starts nothing.
  directory(services()).workspaces().set_blocked(workspace_id, member.id, true);
  HttpResult blocked = send(http::verb::post, "/api/v1/channels", member,
                            json::object{{"name", "x"}, {"message", ""}, {"is_thread", true}});
  EXPECT_EQ(blocked.status, 403);
  EXPECT_EQ(blocked.json().at("error"), "You have been blocked from posting in this workspace.");
}

TEST_F(RoomsWire, TheRoomRecordFollowsMembersAndSettings) {
  // The record is fetched again after each change. It shows that system_key, is_external and
  // ownership_level are computed from the current members and the viewer's role.
  std::string room = create_room(owner, "Plans", true);
  auto meta = [&](const Person& who) {
    HttpResult r = get(room_path(room, "/meta"), who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().at("meta").as_object();
  };
  json::object m = meta(owner);
  EXPECT_EQ(m.at("id"), json::value(room));
  EXPECT_EQ(m.at("name"), "Plans");
  EXPECT_EQ(m.at("is_thread"), true);
  EXPECT_EQ(m.at("is_dm"), false);
  EXPECT_EQ(m.at("is_live"), false);
  EXPECT_EQ(m.at("ownership_level"), "OWNER");
  EXPECT_EQ(m.at("member_count"), 1);
  // system_key follows membership: private_threads with only the owner, shared_threads once a
  // workspace member joins, and external_threads once an external member joins.
  EXPECT_EQ(m.at("system_key"), "private_threads");
  EXPECT_EQ(m.at("is_external"), false);
  EXPECT_TRUE(m.at("replies_enabled").is_null());
  EXPECT_EQ(m.at("channel_settings").at("agent_settings").at("default_agent"), "nimbrelagent-pro");
  EXPECT_FALSE(m.contains("last_read_message_id"));
  for (const char* key : {"created_on", "updated_on"}) EXPECT_TRUE(m.at(key).is_string()) << key;

  add(room, owner, member, "MEMBER");
  EXPECT_EQ(meta(member).at("system_key"), "shared_threads");
  EXPECT_EQ(meta(member).at("ownership_level"), "MEMBER");
  add(room, owner, external, "GUEST");
  EXPECT_EQ(meta(owner).at("system_key"), "external_threads");
  EXPECT_EQ(meta(owner).at("is_external"), true);

  // One PUT can change name, replies and model together. The stored name is the trimmed text.
  HttpResult put = send(
      http::verb::put, room_path(room, "/meta"), owner,
      json::object{
          {"name", "  Launch plans "}, {"replies_enabled", false}, {"model", "nimbrelagent-lite"}});
  ASSERT_EQ(put.status, 200) << put.body;
  m = meta(member);
  EXPECT_EQ(m.at("name"), "Launch plans");
  EXPECT_EQ(m.at("replies_enabled"), false);
  EXPECT_EQ(m.at("channel_settings").at("agent_settings").at("default_agent"), "nimbrelagent-lite");
  // null hands the switch back to the rule; only what is sent changes.
  ASSERT_EQ(send(http::verb::put, room_path(room, "/meta"), member,
                 json::object{{"replies_enabled", nullptr}})
                .status,
            200);
  m = meta(owner);
  EXPECT_TRUE(m.at("replies_enabled").is_null());
  EXPECT_EQ(m.at("name"), "Launch plans");

  struct Bad {
    json::value body;
    const char* code;
  };
  // An empty body has nothing to change and fails validation. An unknown model, a non-boolean
  // replies value and a name that breaks the naming rules each get their own code.
  const Bad bad[] = {
      {json::object{}, "VALIDATION_ERROR"},
      {json::object{{"model", "gpt"}}, "INVALID_MODEL"},
      {json::object{{"replies_enabled", "yes"}}, "VALIDATION_ERROR"},
      {json::object{{"name", "x!"}}, "INVALID_NAME"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(json::serialize(b.body));
    HttpResult r = send(http::verb::put, room_path(room, "/meta"), owner, b.body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(code_of(r), b.code);
  }
}

TEST_F(RoomsWire, StrangersGet403AndUnknownOrDeletedRooms404) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  struct Case {
    const char* name;
    const Person* who;
    std::string room;
    int status;
  };
  // A text that is not a room id gets 404 like an unknown id, not 400. Being in the workspace but
  // not in the room gets 403.
  const Case cases[] = {
      {"member", &member, room, 200},
      {"not in the room", &admin, room, 403},
      {"not in the workspace", &outsider, room, 403},
      {"unknown id", &owner, "0b3c4d5e-0000-4000-8000-000000000000", 404},
      {"not an id", &owner, "landing", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResult r = get(room_path(c.room, "/meta"), *c.who);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_TRUE(r.json().is_object());
  }
  // A member who leaves the workspace loses its rooms.
  directory(services()).workspaces().set_status(workspace_id, member.id, "DEACTIVATED");
  EXPECT_EQ(get(room_path(room, "/meta"), member).status, 403);

  ASSERT_EQ(send(http::verb::delete_, room_path(room), owner).status, 200);
  // After deletion every room path reports ROOM_NOT_FOUND, and a second delete also returns 404.
  for (const char* tail : {"/meta", "/members", "/members/can-leave"}) {
    SCOPED_TRACE(tail);
    HttpResult r = get(room_path(room, tail), owner);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(code_of(r), "ROOM_NOT_FOUND");
  }
  EXPECT_EQ(send(http::verb::delete_, room_path(room), owner).status, 404);
}

TEST_F(RoomsWire, MembersListsLookupsAndSearch) {
  std::string room = create_room(owner);
  add(room, owner, member, "ADMIN");
  add(room, owner, member2, "GUEST");

  // A guest may read the member list. Each entry carries its room role.
  json::array listed = get(room_path(room, "/members"), member2).json().at("members").as_array();
  ASSERT_EQ(listed.size(), 3u);
  // Sorted by name: Max, Mia, Olive.
  EXPECT_EQ(listed.at(0).at("name"), "Max Member");
  EXPECT_EQ(listed.at(0).at("role"), "GUEST");
  EXPECT_EQ(listed.at(1).at("role"), "ADMIN");
  EXPECT_EQ(listed.at(2).at("role"), "OWNER");
  for (const char* key : {"id", "email", "joined_at", "status"}) {
    EXPECT_TRUE(listed.at(0).at(key).is_string()) << key;
  }

  HttpResult by_ids =
      send(http::verb::post, room_path(room, "/members/by-ids"), member,
           json::object{{"ids", json::array{member2.id, admin.id, "not-an-id", member2.id}}});
  ASSERT_EQ(by_ids.status, 200) << by_ids.body;
  const json::value by_ids_body = by_ids.json();
  const json::object& found = by_ids_body.at("members").as_object();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.at(member2.id).at("email"), json::value(member2.email));
  EXPECT_TRUE(send(http::verb::post, room_path(room, "/members/by-ids"), member,
                   json::object{{"ids", json::array{}}})
                  .json()
                  .at("members")
                  .as_object()
                  .empty());

  // The query "MEMBER" matches "Max Member" and "Mia Member" but not Olive, in name order. With
  // limit=1 the first page holds Max, the cursor leads to Mia, and the last page's next_cursor is
  // null.
  HttpResult page = get(room_path(room, "/members/search?q=MEMBER&limit=1"), member);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(page.json().at("members").as_array().size(), 1u);
  EXPECT_EQ(page.json().at("members").at(0).at("user_id"), json::value(member2.id));
  std::string cursor(page.json().at("next_cursor").as_string());
  HttpResult last =
      get(room_path(room, "/members/search?q=MEMBER&limit=1&cursor=" + cursor), member);
  EXPECT_EQ(last.json().at("members").at(0).at("user_id"), json::value(member.id));
  EXPECT_TRUE(last.json().at("next_cursor").is_null());
  // A limit of 0 is rejected with 400, not treated as an empty page.
  EXPECT_EQ(get(room_path(room, "/members/search?limit=0"), member).status, 400);
}

TEST_F(RoomsWire, ReadMarkersNeverMoveBack) {
  std::string room = create_room(owner);
  // Each call returns the stored marker after the request, so a response can differ from the id
  // that was sent.
  auto mark = [&](const std::string& path, const std::string& id) {
    HttpResult r =
        send(http::verb::post, room_path(room, path), owner, json::object{{"message_id", id}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("last_read_message_id").as_string());
  };
  const std::string a = "1768000000000000100";
  const std::string b = "1768000000000000200";
  for (const std::string path :
       {"/last_read_message", "/replies/1768000000000000001/last_read_message"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(mark(path, b), b);
    // Sending the older id a leaves the marker at b. Room markers and reply markers both keep the
    // larger id.
    EXPECT_EQ(mark(path, a), b);  // a late request for an older message
    EXPECT_EQ(mark(path, b), b);
    EXPECT_EQ(mark(path, "1768000000000000300"), "1768000000000000300");
  }
  EXPECT_EQ(get(room_path(room, "/meta"), owner).json().at("meta").at("last_read_message_id"),
            "1768000000000000300");

  // A message id in the wrong format gets 400. A request from someone outside the room gets 403,
  // even with a valid id.
  HttpResult bad = send(http::verb::post, room_path(room, "/last_read_message"), owner,
                        json::object{{"message_id", "1768-0001"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(send(http::verb::post, room_path(room, "/last_read_message"), member,
                 json::object{{"message_id", b}})
                .status,
            403);
}

TEST_F(RoomsWire, ADirectMessageIsFoundAgainByItsPeople) {
  auto start = [&](const Person& who, json::array ids) {
    HttpResult r =
        send(http::verb::post, "/api/v1/channels", who,
             json::object{{"message", ""}, {"name", ""}, {"dm_user_ids", std::move(ids)}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("channel_id").as_string());
  };
  std::string dm = start(member, json::array{member2.id, admin.id});
  // The admin lists itself and the others in a different order and still gets the same direct
  // message. A smaller set of people gets a different one.
  EXPECT_EQ(start(admin, json::array{member.id, member2.id, admin.id}), dm);
  EXPECT_NE(start(member, json::array{member2.id}), dm);

  json::object m = get(room_path(dm, "/meta"), member).json().at("meta").as_object();
  EXPECT_EQ(m.at("is_dm"), true);
  // The display name lists the other participants as seen by the viewer (Mia), sorted: Adam before
  // Max.
  EXPECT_EQ(m.at("display_name"), "Adam Admin, Max Member");
  EXPECT_EQ(m.at("channel_type"), "GROUP_DM");
  // canonical_name is "dm:" followed by the sorted ids of all participants, including the creator,
  // joined with ":".
  std::vector<std::string> ids{member.id, member2.id, admin.id};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(m.at("canonical_name"), json::value("dm:" + ids[0] + ":" + ids[1] + ":" + ids[2]));

  HttpResult outside =
      send(http::verb::post, "/api/v1/channels", member,
           json::object{{"message", ""}, {"dm_user_ids", json::array{outsider.id}}});
  // Someone outside the workspace cannot be a recipient. Creation fails with 400
  // INVALID_RECIPIENT.
  EXPECT_EQ(outside.status, 400);
  EXPECT_EQ(code_of(outside), "INVALID_RECIPIENT");
}

}  // namespace
}  // namespace nimbrel::service::rooms::testing
