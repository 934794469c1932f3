// The notification requests as the client sends and reads them: the unread counters from
// messages, read markers and the feed, and the feed's pages and writes.

#include <gtest/gtest.h>

#include "modules/rooms/rooms_test_support.h"

namespace nimbrel::service::notifications::testing {
namespace {

using rooms::testing::Person;
using service::testing::HttpResult;

class NotificationsWire : public rooms::testing::RoomsFixture {
 protected:
  json::object summary(const Person& who) {
    HttpResult r = get("/api/v1/notifications/unread_count", who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().as_object();
  }

  // `count` messages by `author` in the room; answers the last id.
  std::string seed(const std::string& room, const Person& author, int count) {
    HttpResult r = server.post_json(
        "/__test/messages/seed",
        json::object{{"room_id", room}, {"user_id", author.id}, {"count", count}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("last_id").as_string());
  }

  void notify(const Person& who, const std::string& type, const std::string& room) {
    NotificationDraft d;
    d.user_id = who.id;
    d.type = type;
    d.workspace_id = workspace_id;
    d.entity_id = room;
    d.entity_type = "channel";
    d.actor_id = "user:" + owner.id;
    d.meta = json::object{{"sender_name", owner.name}, {"preview", "hello there"}};
    // Nothing is in flight between requests, so the seam may be called from the test thread.
    services().notify(d);
  }

  static int64_t at(const json::object& o, std::string_view key, const std::string& room = "") {
    const json::value& v = o.at(key);
    if (room.empty()) return v.as_int64();
    auto it = v.as_object().find(room);
    return it == v.as_object().end() ? 0 : it->value().as_int64();
  }
};

TEST_F(NotificationsWire, UnreadCountsFollowMessagesMarkersAndNotifications) {
  std::string room = create_room(owner, "plans");
  add(room, owner, member, "MEMBER");
  std::string last = seed(room, owner, 3);

  json::object mine = summary(owner);  // one's own messages are never unread
  EXPECT_EQ(at(mine, "unread_msg_count_by_channel", room), 0);
  json::object theirs = summary(member);
  EXPECT_EQ(at(theirs, "unread_msg_count_by_channel", room), 3);
  EXPECT_EQ(at(theirs, "unread_thread_msg_count"), 3);
  EXPECT_EQ(at(theirs, "unread_dm_msg_count"), 0);
  // Being added to the room is the member's one notification so far.
  EXPECT_EQ(at(theirs, "unread_count_global"), 1);

  notify(member, "MENTION", room);
  notify(member, "NEW_MESSAGE", room);
  theirs = summary(member);
  EXPECT_EQ(at(theirs, "unread_count_global"), 3);
  EXPECT_EQ(at(theirs, "unread_by_channel", room), 3);
  EXPECT_EQ(at(theirs, "unread_mention_count_by_channel", room), 1);
  EXPECT_EQ(at(theirs, "unread_thread_mention_count"), 1);

  // Reading the room moves the marker; marking its notifications read clears the rest.
  ASSERT_EQ(send(http::verb::post, room_path(room, "/last_read_message"), member,
                 json::object{{"message_id", last}})
                .status,
            200);
  ASSERT_EQ(send(http::verb::patch, "/api/v1/notifications/mark_all_read?channel_id=" + room,
                 member)
                .status,
            200);
  theirs = summary(member);
  EXPECT_TRUE(theirs.at("unread_msg_count_by_channel").as_object().empty()) << theirs;
  EXPECT_TRUE(theirs.at("unread_by_channel").as_object().empty()) << theirs;
  EXPECT_EQ(at(theirs, "unread_count_global"), 0);
}

}  // namespace
}  // namespace nimbrel::service::notifications::testing
