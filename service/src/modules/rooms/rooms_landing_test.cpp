// Landing rooms (each person's reusable empty thread and direct message), finding a direct
// message by its people, and the first message of a landing direct message, which finds or makes
// the real one and redirects the sender there.

#include <gtest/gtest.h>

#include <map>

#include "modules/messages/messages_test_support.h"
#include "modules/rooms/room_store.h"

namespace nimbrel::service::rooms {
namespace {

using messages::testing::MessagesFixture;
using rooms::testing::Person;
using service::testing::HttpResult;

// Each test runs on a messages fixture that also counts, per user id, the dms_changed events the
// service publishes. This lets the tests check when a landing direct message or a real one appears
// or disappears in someone's list.
class LandingTest : public MessagesFixture {
 protected:
  LandingTest() {
    // Assigning the hook in the constructor replaces any hook set before, so every user event from
    // the service during the test goes through this lambda. Events with other names are ignored.
    services().publish_user_event = [this](std::string_view user, std::string_view event,
                                           const json::object& data) {
      if (event == "dms_changed") {
        ++dms_changed[std::string(user)];
        // Every dms_changed event must carry the fixture's workspace id, so an event sent for the
        // wrong workspace fails the test that caused it.
        EXPECT_EQ(data.at("workspace_id"), json::value(workspace_id));
      }
    };
  }

  // A PUT to "landing-thread" or "landing-dm" returns the caller's landing room of that kind. The
  // tests below show it is created on the first call and returned again on later calls.
  std::string put_landing(const std::string& what, const Person& who) {
    HttpResult r = send(http::verb::put, "/api/v1/channels/" + what, who);
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("channel_id").as_string());
  }

  // The ids are posted exactly as given, with no sorting and no removal of repeats, so the cases
  // below test how the service handles order and duplicates.
  json::object find_dm(const Person& who, json::array ids) {
    HttpResult r = send(http::verb::post, "/api/v1/channels/find-dm", who,
                        json::object{{"user_ids", std::move(ids)}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().as_object();
  }

  std::string meta_name(const std::string& room, const Person& who) {
    HttpResult r = get(room_path(room, "/meta"), who);
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("meta").at("name").as_string());
  }

  // Keyed by user id. Reading it with operator[] in an assertion inserts 0 for a user who got no
  // event, so a missing user simply counts as zero.
  std::map<std::string, int> dms_changed;
};

// The owner gets the same landing thread on each call until it holds a message. The member gets a
// different one. After one accepted message, the owner gets a fresh room, which then stays stable
// in the same way.
TEST_F(LandingTest, LandingThreadIsReusedUntilItsFirstMessageThenFresh) {
  std::string first = put_landing("landing-thread", owner);
  EXPECT_EQ(put_landing("landing-thread", owner), first);
  EXPECT_NE(put_landing("landing-thread", member), first);  // one per person
  EXPECT_EQ(store().find(first)->type, std::string(kLandingThreadType));

  auto socket = join_stream(owner, first);
  say(*socket, first, "Plan the launch", "1700000000000-0001");
  // The ASSERT stops the test unless the message was accepted, because the fresh-room check below
  // relies on the first thread now having a message.
  ASSERT_EQ(str(next_event(*socket), "event"), "message_accepted");
  std::string fresh = put_landing("landing-thread", owner);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(put_landing("landing-thread", owner), fresh);
}

TEST_F(LandingTest, LandingDmIsNamedForTheSelectorAndDeletedOnRequest) {
  std::string landing = put_landing("landing-dm", owner);
  EXPECT_EQ(put_landing("landing-dm", owner), landing);
  EXPECT_EQ(meta_name(landing, owner), "Untitled New Message");
  // The second PUT adds no event, so the count is still 1.
  EXPECT_EQ(dms_changed[owner.id], 1);  // made once, reused silently

  HttpResult del = send(http::verb::delete_, "/api/v1/channels/landing-dm", owner);
  ASSERT_EQ(del.status, 200) << del.body;
  EXPECT_EQ(del.json().at("deleted"), true);
  EXPECT_FALSE(store().find(landing));
  // Deleting the landing direct message is the second change to the owner's list.
  EXPECT_EQ(dms_changed[owner.id], 2);
  // Nothing left to delete is no error.
  EXPECT_EQ(send(http::verb::delete_, "/api/v1/channels/landing-dm", owner).json().at("deleted"),
            false);
  // Once the old landing room is deleted, the next PUT creates a new one.
  EXPECT_NE(put_landing("landing-dm", owner), landing);
}

TEST_F(LandingTest, FindDmMatchesTheExactSetOfPeopleInAnyOrder) {
  // A direct message among owner, member and admin, created with an empty first message. Each case
  // below compares the asker plus the listed ids against this exact set of people.
  HttpResult made = send(http::verb::post, "/api/v1/channels", owner,
                         json::object{{"message", ""}, {"dm_user_ids", json::array{member.id, admin.id}}});
  ASSERT_EQ(made.status, 200) << made.body;
  json::value dm = made.json().at("channel_id");

  struct Case {
    std::string name;
    const Person* asker;
    json::array ids;
    bool exists;
  };
  const std::vector<Case> cases{
      {"same order", &owner, {member.id, admin.id}, true},
      {"other order, repeated, self included", &owner, {admin.id, owner.id, member.id, admin.id}, true},
      {"asked by another participant", &member, {owner.id, admin.id}, true},
      {"a subset", &owner, {member.id}, false},
      {"a superset", &owner, {member.id, admin.id, guest.id}, false},
      {"someone outside asking for the others", &guest, {owner.id, member.id}, false},
      {"only oneself", &owner, {owner.id}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::object found = find_dm(*c.asker, c.ids);
    EXPECT_EQ(found.at("exists"), c.exists);
    // When no direct message matches, channel_id is JSON null rather than absent.
    EXPECT_EQ(found.at("channel_id"), c.exists ? dm : json::value());
  }
  HttpResult bad = send(http::verb::post, "/api/v1/channels/find-dm", owner,
                        json::object{{"user_ids", "not a list"}});
  // A user_ids value that is not an array is rejected with 400, not treated as an empty list.
  EXPECT_EQ(bad.status, 400) << bad.body;
}

TEST_F(LandingTest, FirstMessageFromLandingDmFindsOrMakesTheDmAndRedirects) {
  std::string landing = put_landing("landing-dm", owner);
  auto socket = join_stream(owner, landing);
  say(*socket, landing, "Hi both", "1700000000000-0001",
      {{"dm_user_ids", json::array{member.id, "pending:New.Person@Example.test"}}});

  json::object accepted = next_event(*socket);
  ASSERT_EQ(str(accepted, "event"), "message_accepted") << json::serialize(accepted);
  // The accepted event echoes the client's message id, so the sender can match it to what it sent
  // before following redirect_to_channel.
  EXPECT_EQ(str(accepted, "original_message_id"), "1700000000000-0001");
  std::string dm(accepted.at("redirect_to_channel").at("channel_id").as_string());
  EXPECT_NE(dm, landing);

  // The message is in the new conversation, the landing room is gone, and the address outside
  // the workspace is a pending member.
  EXPECT_EQ(ids_of(history(dm, "direction=before", member)).size(), 1u);
  EXPECT_FALSE(store().find(landing));
  EXPECT_EQ(store().find(dm)->kind, RoomKind::direct_message);
  ASSERT_TRUE(store().pending_invitation(dm, "new.person@example.test"));
  HttpResult members = get(room_path(dm, "/members"), owner);
  ASSERT_EQ(members.status, 200);
  EXPECT_NE(members.body.find("new.person@example.test"), std::string::npos);
  EXPECT_GE(dms_changed[member.id], 1);
  EXPECT_GE(dms_changed[owner.id], 3);  // landing made, DM made, landing gone

  // Starting again with the same people (in another order) lands in the same conversation.
  std::string again = put_landing("landing-dm", owner);
  auto second = join_stream(owner, again);
  say(*second, again, "Once more", "1700000000000-0002",
      {{"dm_user_ids", json::array{"pending:new.person@example.test", member.id}}});
  json::object redirected = next_event(*second);
  EXPECT_EQ(redirected.at("redirect_to_channel").at("channel_id"), json::value(dm));
  EXPECT_EQ(ids_of(history(dm, "direction=before", member)).size(), 2u);
}

TEST_F(LandingTest, LandingDmSendsWithoutUsableRecipientsAreRefusedAndChangeNothing) {
  std::string landing = put_landing("landing-dm", owner);
  auto socket = join_stream(owner, landing);
  struct Case {
    std::string name;
    json::object extra;
  };
  const std::vector<Case> cases{
      {"no recipients", {}},
      {"empty list", {{"dm_user_ids", json::array{}}}},
      {"not a list", {{"dm_user_ids", member.id}}},
      {"outside the workspace", {{"dm_user_ids", json::array{outsider.id}}}},
      {"invalid address", {{"dm_user_ids", json::array{"pending:not-an-address"}}}},
      {"ten people",
       {{"dm_user_ids", json::array{"pending:a@x.test", "pending:b@x.test", "pending:c@x.test",
                                    "pending:d@x.test", "pending:e@x.test", "pending:f@x.test",
                                    "pending:g@x.test", "pending:h@x.test", "pending:i@x.test",
                                    "pending:j@x.test"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one socket and one message id. Each case must come back as gateway_error
    // with invalid_command.
    say(*socket, landing, "Hello", "1700000000000-0003", c.extra);
    json::object e = next_event(*socket);
    EXPECT_EQ(str(e, "event"), "gateway_error");
    EXPECT_EQ(str(e, "code"), "invalid_command");
  }
  // After every refusal the landing room still exists, and no direct message with the member was
  // created.
  EXPECT_TRUE(store().find(landing));
  EXPECT_FALSE(find_dm(owner, json::array{member.id}).at("exists").as_bool());
}

}  // namespace
}  // namespace nimbrel::service::rooms
