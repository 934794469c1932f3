// Edit, delete, reactions, bookmarks, thread following and search over HTTP, with the chat
// events they cause and the membership and author checks they hold.

#include <gtest/gtest.h>

#include <set>

#include "modules/messages/message_store.h"
#include "modules/messages/messages_test_support.h"

namespace nimbrel::service::messages {
namespace {

using testing::HttpResult;
using testing::MessagesFixture;
using testing::Person;

// Each test starts with a "team-product" room owned by `owner`, with `member` added; `outsider`,
// `admin` and `member2` come from MessagesFixture.
class MessageActionsTest : public MessagesFixture {
 protected:
  MessageActionsTest() {
    room = create_room(owner, "team-product");
    add(room, owner, member, "MEMBER");
  }

  // Stores a message directly (nothing is in flight between requests).
  std::string put(const std::string& in_room, const std::string& text, const Person* author,
                  std::optional<std::string> root = std::nullopt,
                  json::array extra_parts = {}) {
    Message m;
    m.room_id = in_room;
    // The id comes from the shared generator and clock, so messages stored later get later ids,
    // which the newest-first checks below rely on.
    m.id = services().message_ids.next(services().clock.now());
    m.created_at = iso8601(services().clock.now());
    // A null author yields an assistant message with no `user_id`; that is how these tests create
    // the agent's messages.
    m.role = std::string(author ? kRoleUser : kRoleAssistant);
    if (author) m.user_id = author->id;
    m.thread_root_id = std::move(root);
    // The text part always comes first, followed by the extra parts in the given order, so
    // `content[0]` is the text.
    m.content = json::array{json::object{{"type", "text"}, {"text", text}}};
    for (auto& p : extra_parts) m.content.push_back(p);
    // The message is written to the shared database without an HTTP call, so no chat event is sent
    // for it.
    MessageStore(services().db, services().clock).insert(m);
    return m.id;
  }

  std::string msg_path(const std::string& id, const std::string& tail) {
    return "/api/v1/messages/" + room + "/" + id + tail;
  }
  HttpResult react(const Person& who, const std::string& id, const std::string& emoji,
                   const std::string& action = "add") {
    return send(http::verb::post, msg_path(id, "/reactions"), who,
                json::object{{"emoji", emoji}, {"action", action}});
  }
  HttpResult remove_message(const Person& who, const std::string& id) {
    // Deletion names the message in the `message_id` query parameter, not in the path.
    return send(http::verb::delete_, "/api/v1/messages/" + room + "/delete?message_id=" + id, who);
  }
  json::object search(const Person& who, const std::string& query) {
    HttpResult r = get("/api/v1/messages/search?" + query, who);
    EXPECT_EQ(r.status, 200) << query << ": " << r.body;
    // A body that is not an object becomes an empty object; the status failure has already been
    // reported above.
    return r.json().is_object() ? r.json().as_object() : json::object{};
  }
  static std::vector<std::string> message_ids(const json::object& answer) {
    std::vector<std::string> ids;
    for (const auto& r : answer.at("results").as_array()) {
      // Only results of type "message" are kept, in response order; room and person results are
      // dropped.
      if (r.at("result_type") == "message") ids.emplace_back(r.at("message_id").as_string());
    }
    return ids;
  }

  std::string room;
};

TEST_F(MessageActionsTest, OnlyTheAuthorEditsAndOthersAreToldSo) {
  json::object photo{{"type", "file"},      {"attachment_id", "att-1"},
                     {"storage_path", "/files/a.png"}, {"file_name", "a.png"},
                     {"mime_type", "image/png"}, {"width", 640}};
  // Besides the text, this message carries an image part, so the permission checks run on a
  // message with an attachment.
  std::string mine = put(room, "first draft", &member, std::nullopt, {photo});
  std::string agents = put(room, "an answer", nullptr);
  std::string gone = put(room, "soon gone", &member);
  // `gone` is deleted before the table runs, so both its permission check and its edit hit a
  // missing message and get 404.
  ASSERT_EQ(remove_message(member, gone).status, 200);

  struct Case {
    const Person* who;
    std::string id;
    int permissions_status;
    bool can_edit, can_delete;
    int edit_status;
  } cases[] = {
      {&member, mine, 200, true, true, 200},
      {&owner, mine, 200, false, true, 403},     // admins delete, never edit
      {&member, agents, 200, false, false, 403}, // the agent's answers are never edited
      {&outsider, mine, 403, false, false, 403},
      {&member, gone, 404, false, false, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who->name + " on " + c.id);
    HttpResult p =
        get("/api/v1/messages/" + room + "/messages/" + c.id + "/permissions", *c.who);
    EXPECT_EQ(p.status, c.permissions_status) << p.body;
    // The flags are read only when the permission call succeeded; the edit is attempted in every
    // case either way.
    if (p.status == 200) {
      EXPECT_EQ(p.json().at("can_edit"), c.can_edit);
      EXPECT_EQ(p.json().at("can_delete"), c.can_delete);
    }
    HttpResult e = send(http::verb::patch, "/api/v1/messages/" + room + "/edit/" + c.id, *c.who,
                        json::object{{"message_text", "x"}});
    EXPECT_EQ(e.status, c.edit_status) << e.body;
  }
}

TEST_F(MessageActionsTest, AnEditKeepsChosenAttachmentsWholeAndTellsTheRoom) {
  json::object photo{{"type", "file"},      {"attachment_id", "att-1"},
                     {"storage_path", "att-1"}, {"file_name", "a.png"},
                     {"mime_type", "image/png"}, {"width", 640}};
  json::object doc{{"type", "file"}, {"attachment_id", "att-2"}, {"storage_path", "att-2"},
                   {"file_name", "b.pdf"}, {"mime_type", "application/pdf"}};
  std::string id = put(room, "first draft", &member, std::nullopt, {photo, doc});
  // The owner joins the stream before the edit so that the `message_edited` event is seen.
  auto socket = join_stream(owner, room);
  // Kept attachments arrive as "/" + attachment id; a path the message never had is ignored.
  HttpResult e = send(http::verb::patch, "/api/v1/messages/" + room + "/edit/" + id, member,
                      json::object{{"message_text", "second draft"},
                                   {"existing_attachments", json::array{"/att-1", "/etc/passwd"}},
                                   {"file_paths", json::array{"/uploads/c.txt"}}});
  ASSERT_EQ(e.status, 200) << e.body;
  // Events are read up to the first `message_edited`, so the last one read is the edit.
  auto events = events_until(*socket, is("message_edited"));
  const json::object& edited = events.back();
  EXPECT_EQ(edited.at("message_id"), id.c_str());
  EXPECT_TRUE(edited.at("edited_at").is_string());
  const json::array& content = edited.at("content").as_array();
  // Three parts: the new text, the kept photo and the new upload. `att-2` is dropped because it
  // was not listed as kept.
  ASSERT_EQ(content.size(), 3u) << json::serialize(content);
  EXPECT_EQ(content[0].at("text"), "second draft");
  // The whole photo part is compared, so every field of the kept attachment must match what was
  // stored.
  EXPECT_EQ(content[1], photo);  // width and MIME type survive
  EXPECT_EQ(content[2].at("storage_path"), "/uploads/c.txt");

  json::object page = history(room, "", owner);
  const auto& last = page.at("conversation").at("messages").as_array().back();
  // The stored history must match the pushed event exactly.
  EXPECT_EQ(last.at("content"), content);

  HttpResult empty = send(http::verb::patch, "/api/v1/messages/" + room + "/edit/" + id, member,
                          json::object{{"message_text", "  "}});
  // Text made only of whitespace counts as empty.
  EXPECT_EQ(empty.status, 400) << empty.body;
  HttpResult bad = send(http::verb::patch, "/api/v1/messages/" + room + "/edit/" + id, member,
                        json::object{{"message_text", "x"}, {"file_paths", json::array{"rel"}}});
  // A relative upload path ("rel") is rejected.
  EXPECT_EQ(bad.status, 400) << bad.body;
}

TEST_F(MessageActionsTest, DeletingARootKeepsItOnlyForHumanReplies) {
  // A root with a person's reply stays as deleted; its thread lives on.
  std::string kept = put(room, "kept root", &member);
  // Because the owner wrote this reply, `kept` has a human reply.
  put(room, "a person answers", &owner, kept);
  // A root with only the agent's replies goes, with them and their bookmarks.
  std::string removed = put(room, "removed root", &member);
  std::string agent_reply = put(room, "the agent answers", nullptr, removed);
  // Bookmarks by two different people, on the agent reply and on its root, so both lists can be
  // checked as empty afterwards.
  ASSERT_EQ(send(http::verb::post, msg_path(agent_reply, "/bookmark"), owner).status, 200);
  ASSERT_EQ(send(http::verb::post, msg_path(removed, "/bookmark"), member).status, 200);

  auto socket = join_stream(owner, room);
  EXPECT_EQ(remove_message(member, kept).status, 200);
  EXPECT_EQ(remove_message(member, removed).status, 200);
  std::vector<std::string> deleted;
  events_until(*socket, [&](const json::object& e) {
    if (e.at("event") == "message_deleted") deleted.emplace_back(e.at("message_id").as_string());
    // Events are collected until three deletions have arrived: `kept`, then the agent reply, then
    // its root.
    return deleted.size() == 3;
  });
  EXPECT_EQ(deleted, (std::vector<std::string>{kept, agent_reply, removed}));

  // In the replies view only `kept` remains, flagged as deleted; `removed` and its thread are
  // gone.
  json::object page = history(room, "replies_view=true", owner);
  const auto& list = page.at("conversation").at("messages").as_array();
  ASSERT_EQ(list.size(), 1u) << json::serialize(list);
  EXPECT_EQ(list[0].at("id"), kept.c_str());
  EXPECT_EQ(list[0].at("is_deleted"), true);

  HttpResult marks = get("/api/v1/messages/bookmarks", owner);
  EXPECT_EQ(marks.json().at("bookmarks").as_array().size(), 0u) << marks.body;
  EXPECT_EQ(get("/api/v1/messages/bookmarks", member).json().at("bookmarks").as_array().size(),
            0u);

  // Someone else's message: refused for a member, allowed for the room's owner; twice is 404.
  std::string other = put(room, "by the owner", &owner);
  EXPECT_EQ(remove_message(member, other).status, 403);
  std::string members = put(room, "by a member", &member);
  EXPECT_EQ(remove_message(owner, members).status, 200);
  // A second delete finds nothing and gets 404.
  EXPECT_EQ(remove_message(owner, members).status, 404);
  // A non-member is refused even for a message that exists.
  EXPECT_EQ(remove_message(outsider, other).status, 403);
}

TEST_F(MessageActionsTest, ReactionsAreASetPerPersonAndEmoji) {
  std::string id = put(room, "react to me", &owner);
  auto socket = join_stream(owner, room);
  // Quick double presses on both sides never count a person twice.
  EXPECT_EQ(react(member, id, "👍").status, 200);
  HttpResult twice = react(member, id, "👍");
  ASSERT_EQ(twice.status, 200) << twice.body;
  // The repeated add returns the current reactions, and 👍 still counts one person.
  EXPECT_EQ(twice.json().at("reactions").at("👍").at("count"), 1);
  react(owner, id, "🔥");
  // The owner reacts 🔥 before the member, which sets the order of `users` checked below.
  react(member, id, "🔥");
  HttpResult r = react(owner, id, "👍", "remove");
  // The owner never added 👍, so both removes leave the member's 👍 in place.
  r = react(owner, id, "👍", "remove");  // not there: nothing changes
  ASSERT_EQ(r.status, 200) << r.body;
  const json::value answer = r.json();  // kept alive: map reads inside it
  const json::object& map = answer.at("reactions").as_object();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.begin()->key(), "🔥");  // the largest count first
  EXPECT_EQ(map.at("🔥").at("users"), (json::array{owner.id.c_str(), member.id.c_str()}));

  // The wait lasts until an update shows both emoji and two 🔥 reactions, which first happens after
  // the member's 🔥.
  auto events = events_until(*socket, [&](const json::object& e) {
    return e.at("event") == "reaction_update" && e.at("reactions").as_object().size() == 2 &&
           e.at("reactions").at("🔥").at("count") == 2;
  });
  EXPECT_EQ(events.back().at("message_id"), id.c_str());
  // Records carry the reactions too.
  json::object page = history(room, "", member);
  // Message records in history carry the same reactions map as the reaction response.
  EXPECT_EQ(page.at("conversation").at("messages").as_array().back().at("reactions"),
            json::value(map));

  // An empty string, a plain word, text with a space and a 100-character string are each rejected
  // as an emoji.
  for (const std::string& bad : {std::string(""), std::string("hello"), std::string("a b"),
                                 std::string(100, 'x')}) {
    EXPECT_EQ(react(member, id, bad).status, 400) << bad;
  }
  // An action other than add or remove, such as "toggle", is rejected.
  EXPECT_EQ(react(member, id, "👍", "toggle").status, 400);
  EXPECT_EQ(react(outsider, id, "👍").status, 403);
}

TEST_F(MessageActionsTest, BookmarksFollowTheMessageAndTheRoom) {
  std::string a = put(room, "first", &owner);
  std::string b = put(room, "second", &owner, a);
  // `b` is bookmarked twice; only two ids come back below, so a repeated bookmark adds no second
  // entry.
  for (const auto& id : {a, b, b}) {
    ASSERT_EQ(send(http::verb::post, msg_path(id, "/bookmark"), member).status, 200);
  }
  HttpResult ids = get("/api/v1/messages/" + room + "/bookmarks/ids", member);
  ASSERT_EQ(ids.status, 200) << ids.body;
  EXPECT_EQ(ids.json().at("message_ids").as_array().size(), 2u);
  HttpResult list = get("/api/v1/messages/bookmarks", member);
  const json::value listed = list.json();  // kept alive: marks reads inside it
  const auto& marks = listed.at("bookmarks").as_array();
  ASSERT_EQ(marks.size(), 2u) << list.body;
  EXPECT_EQ(marks[0].at("channel_id"), room.c_str());
  EXPECT_EQ(marks[0].at("channel_name"), "team-product");
  EXPECT_TRUE(marks[0].at("id").is_string());
  // The second entry is the bookmark on `a`, so the bookmark on `b` is listed first.
  EXPECT_EQ(marks[1].at("message").at("content").at(0).at("text"), "first");
  // Someone else's list is their own.
  EXPECT_EQ(get("/api/v1/messages/bookmarks", owner).json().at("bookmarks").as_array().size(), 0u);

  ASSERT_EQ(send(http::verb::delete_, msg_path(a, "/bookmark"), member).status, 200);
  // After `a`'s bookmark is removed, only `b` remains.
  EXPECT_EQ(get("/api/v1/messages/" + room + "/bookmarks/ids", member).json().at("message_ids"),
            (json::array{b.c_str()}));
  // Leaving the room hides its bookmarks.
  store().remove_member(room, member.id);
  EXPECT_EQ(get("/api/v1/messages/bookmarks", member).json().at("bookmarks").as_array().size(), 0u);
  // The ids route for a room the caller has left is refused, not answered with an empty list.
  EXPECT_EQ(get("/api/v1/messages/" + room + "/bookmarks/ids", member).status, 403);
  EXPECT_EQ(send(http::verb::post, msg_path(a, "/bookmark"), outsider).status, 403);
  // A well-formed id that matches no message gives 404.
  EXPECT_EQ(send(http::verb::post, msg_path("1234567890123456789", "/bookmark"), owner).status,
            404);
}

TEST_F(MessageActionsTest, FollowingRepliesIsStoredPerPerson) {
  std::string root = put(room, "a thread", &owner);
  put(room, "a reply", &owner, root);
  // Reads the caller's notification level from the root message returned by the reply history.
  auto level = [&](const Person& who) {
    HttpResult r = get("/api/v1/messages/" + room + "/replies/" + root + "/history", who);
    return std::string(r.json()
                           .at("conversation")
                           .at("reply_root_message")
                           .at("reply_membership")
                           .at("notification_level")
                           .as_string());
  };
  EXPECT_EQ(level(owner), "FOLLOWING");  // started it
  // The member never chose a level, so the default shown is MUTED.
  EXPECT_EQ(level(member), "MUTED");
  // Changing the level uses the channels path, not the messages path.
  auto set = [&](const Person& who, const std::string& lvl) {
    return send(http::verb::patch, "/api/v1/channels/" + room + "/replies/" + root + "/notification",
                who, json::object{{"notification_level", lvl}})
        .status;
  };
  EXPECT_EQ(set(member, "FOLLOWING"), 200);
  EXPECT_EQ(set(owner, "MUTED"), 200);
  EXPECT_EQ(level(member), "FOLLOWING");
  EXPECT_EQ(level(owner), "MUTED");
  // A level other than FOLLOWING or MUTED, such as "LOUD", is rejected.
  EXPECT_EQ(set(member, "LOUD"), 400);
  EXPECT_EQ(set(outsider, "FOLLOWING"), 403);
}

TEST_F(MessageActionsTest, SearchSeesOnlyLiveMessagesOfTheSearchersRooms) {
  // A room of the same workspace the searcher is not in.
  std::string theirs = create_room(member2, "elsewhere");
  put(theirs, "budget review outside", &member2);
  std::vector<std::string> ours;
  // With the 25 messages here and the agent's, 26 live matches are visible to `member`; the
  // deleted one is not counted.
  for (int i = 0; i < 25; ++i) ours.push_back(put(room, "budget review " + std::to_string(i), &owner));
  std::string gone = put(room, "budget review deleted", &owner);
  ASSERT_EQ(remove_message(owner, gone).status, 200);
  std::string agent = put(room, "the budget by the agent", nullptr);

  json::object first = search(member, "q=budget");
  auto page1 = message_ids(first);
  // The first page holds 20 results when no limit is given.
  ASSERT_EQ(page1.size(), 20u);
  EXPECT_EQ(page1[0], agent);  // newest first
  ASSERT_TRUE(first.at("next_cursor").is_string());
  json::object second = search(
      member, "q=budget&cursor=" + std::string(first.at("next_cursor").as_string()));
  auto page2 = message_ids(second);
  // 26 matches minus the 20 on the first page leaves 6, and a null cursor marks the end.
  EXPECT_EQ(page2.size(), 6u);
  EXPECT_TRUE(second.at("next_cursor").is_null());
  for (const auto& id : page2) EXPECT_NE(id, gone);
  // Result 1 is the newest owner message, just after the agent's.
  const auto& hit = first.at("results").at(1).as_object();
  EXPECT_EQ(hit.at("channel_name"), "team-product");
  EXPECT_EQ(hit.at("author_name"), "Olive Owner");
  EXPECT_EQ(hit.at("snippet"), "budget review 24");

  // Filters: authors (the agent by its id), one room, the type of room, prefixes, odd text.
  EXPECT_EQ(message_ids(search(member, "q=budg&from=" + std::string(kAgentUserId))),
            (std::vector<std::string>{agent}));
  // The room is not a DM, so this filter leaves nothing.
  EXPECT_EQ(message_ids(search(member, "q=budget&channel_type=DM")).size(), 0u);
  // The full encoded phrase "budget review 24" matches just the one message.
  EXPECT_EQ(message_ids(search(member, "q=budget%20review%2024")),
            (std::vector<std::string>{ours[24]}));
  // Query-syntax characters give 200 with no results, because `search` also expects 200.
  EXPECT_EQ(message_ids(search(member, "q=%22(%20*%20OR")).size(), 0u);
  // `member2` sees only the message in its own room; the outsider sees none.
  EXPECT_EQ(message_ids(search(member2, "q=budget")).size(), 1u);
  EXPECT_EQ(message_ids(search(outsider, "q=budget")).size(), 0u);

  // Conversations and people come along when asked, on the first page only.
  json::object wide = search(member, "q=o&include_channel=true&include_people=true&limit=1");
  std::set<std::string> kinds;
  for (const auto& r : wide.at("results").as_array())
    kinds.emplace(r.at("result_type").as_string());
  EXPECT_TRUE(kinds.count("person"));
  // A room search by name puts this room first.
  json::object rooms_only = search(member, "q=team&include_channel=true");
  ASSERT_FALSE(rooms_only.at("results").as_array().empty());
  EXPECT_EQ(rooms_only.at("results").at(0).at("channel_id"), room.c_str());

  // Scopes the searcher is not in, more than 10 ids, and broken cursors are refused.
  EXPECT_EQ(get("/api/v1/messages/search?q=budget&channel_id=" + theirs, member).status, 403);
  EXPECT_EQ(get("/api/v1/messages/search?q=budget&channel_ids=" + room + "," + theirs, member).status,
            403);
  std::string eleven;
  // Eleven copies of the same id are joined; the limit is exceeded even though they are all the
  // same person.
  for (int i = 0; i < 11; ++i) eleven += (i ? "," : "") + owner.id;
  EXPECT_EQ(get("/api/v1/messages/search?q=budget&from=" + eleven, member).status, 400);
  // A cursor that cannot be read and an unknown `channel_type` are both rejected.
  EXPECT_EQ(get("/api/v1/messages/search?q=budget&cursor=zz", member).status, 400);
  EXPECT_EQ(get("/api/v1/messages/search?q=budget&channel_type=ALL", member).status, 400);

  HttpResult rooms = get("/api/v1/channels/search?q=team", member);
  ASSERT_EQ(rooms.status, 200) << rooms.body;
  ASSERT_EQ(rooms.json().at("channels").as_array().size(), 1u);
  EXPECT_EQ(rooms.json().at("channels").at(0).at("id"), room.c_str());
  // The channel search lists only rooms the caller belongs to, so `elsewhere` is not found.
  EXPECT_EQ(get("/api/v1/channels/search?q=elsewhere", member).json().at("channels").as_array().size(),
            0u);
}

}  // namespace
}  // namespace nimbrel::service::messages
