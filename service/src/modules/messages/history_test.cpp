// History pages over HTTP: paging in both directions and around an anchor, what the replies
// setting shows in the room, deleted thread roots, and ids after a restart.

#include <gtest/gtest.h>

#include "modules/messages/message_store.h"
#include "modules/messages/messages_test_support.h"
#include "modules/messages/reaction_store.h"

namespace nimbrel::service::messages {
namespace {

using rooms::testing::Person;
using testing::HttpClient;
using testing::HttpResult;
using testing::MessagesFixture;

// Builds on MessagesFixture, whose client, people (owner, outsider and the rest) and helpers such
// as history and ids_of these cases use.
class HistoryTest : public MessagesFixture {
 protected:
  // Asks the test seed route for count messages, as replies when root is given; the returned ids
  // are used oldest first.
  std::vector<std::string> seed(const std::string& room, int count,
                                const std::string& root = "") {
    json::object body{{"room_id", room}, {"count", count}};
    if (!root.empty()) body["thread_root_id"] = root;
    HttpResult r = client.send_json(http::verb::post, "/__test/messages/seed", body, "");
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::string> ids;
    const json::value answer = r.json();
    for (const auto& id : answer.at("ids").as_array()) ids.emplace_back(id.as_string());
    return ids;
  }

  // Yields the key's value only when it is a string, so an absent key and JSON null both read as
  // no next page.
  static std::optional<std::string> next(const json::object& page, std::string_view key) {
    const auto* v = page.if_contains(key);
    return v && v->is_string() ? std::optional<std::string>(std::string(v->as_string()))
                               : std::nullopt;
  }

  // Stores a message directly (nothing is in flight between requests).
  std::string put(const std::string& room, Message m) {
    m.room_id = room;
    // Ids and times come from the live generator and clock, so messages stored here sort in the
    // order they were put.
    m.id = services().message_ids.next(services().clock.now());
    m.created_at = iso8601(services().clock.now());
    // Defaults to a person's message by owner; an agent message keeps an empty user_id.
    if (m.role.empty()) m.role = std::string(kRoleUser);
    if (m.role == kRoleUser && !m.user_id) m.user_id = owner.id;
    // The text names the message's own id, so every record differs.
    m.content = json::array{json::object{{"type", "text"}, {"text", "text of " + m.id}}};
    MessageStore(services().db, services().clock).insert(m);
    return m.id;
  }
};

TEST_F(HistoryTest, PagesFollowTheAnchorRules) {
  std::string room = create_room(owner);
  // 120 messages: more than two default pages, which the cases below show to be 50 long.
  const auto ids = seed(room, 120);
  // Half-open range [from, to) of the seeded ids.
  auto slice = [&](std::size_t from, std::size_t to) {
    return std::vector<std::string>(ids.begin() + from, ids.begin() + to);
  };
  using Ids = std::optional<std::string>;
  struct Case {
    std::string query;
    std::vector<std::string> page;
    Ids next_before, next_after;
  };
  // next_before is the oldest id on the page and next_after the newest, each absent when nothing
  // lies beyond it. Example for around: ids[60] with limit 10 gives ids[55] to ids[64], that is
  // five older ones, the anchor and four newer. Near the start (ids[2]) the page shifts to stay
  // ten long.
  const std::vector<Case> cases{
      // The latest page; "before" without an anchor.
      {"direction=before", slice(70, 120), ids[70], std::nullopt},
      {"direction=before&limit=10", slice(110, 120), ids[110], std::nullopt},
      // "before" and "after" leave the anchor out.
      {"direction=before&anchor_message_id=" + ids[70], slice(20, 70), ids[20], ids[69]},
      {"direction=before&anchor_message_id=" + ids[20], slice(0, 20), std::nullopt, ids[19]},
      {"direction=after&anchor_message_id=" + ids[69], slice(70, 120), ids[70], std::nullopt},
      {"direction=after&anchor_message_id=" + ids[9] + "&limit=5", slice(10, 15), ids[10],
       ids[14]},
      {"direction=after&anchor_message_id=" + ids[119], {}, std::nullopt, std::nullopt},
      // "around" keeps the anchor, with the older half before it.
      {"direction=around&anchor_message_id=" + ids[60] + "&limit=10", slice(55, 65), ids[55],
       ids[64]},
      {"direction=around&anchor_message_id=" + ids[2] + "&limit=10", slice(0, 10), std::nullopt,
       ids[9]},
      {"direction=around&anchor_message_id=" + ids[118] + "&limit=10", slice(110, 120), ids[110],
       std::nullopt},
      // Pages are capped at 100.
      {"direction=after&anchor_message_id=" + ids[0] + "&limit=500", slice(1, 101), ids[1],
       ids[100]},
  };
  // SCOPED_TRACE tags any failure with its query.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    json::object page = history(room, c.query, owner);
    EXPECT_EQ(ids_of(page), c.page);
    EXPECT_EQ(next(page, "next_before_message_id"), c.next_before);
    EXPECT_EQ(next(page, "next_after_message_id"), c.next_after);
  }

  // Walking the next ids reaches every message once, in both directions.
  std::vector<std::string> walked;
  std::string query = "direction=before";
  // The guard bounds the walk; 120 messages need three pages of 50.
  for (int guard = 0; guard < 10; ++guard) {
    json::object page = history(room, query, owner);
    auto got = ids_of(page);
    // Walking back, each older page goes in front of what was collected.
    walked.insert(walked.begin(), got.begin(), got.end());
    auto before = next(page, "next_before_message_id");
    if (!before) break;
    query = "direction=before&anchor_message_id=" + *before;
  }
  // Equality with the seeded ids shows the pages meet with no gap and no overlap.
  EXPECT_EQ(walked, ids);
  walked.clear();
  query = "direction=after";
  for (int guard = 0; guard < 10; ++guard) {
    json::object page = history(room, query, owner);
    auto got = ids_of(page);
    // Walking forward, each newer page is appended.
    walked.insert(walked.end(), got.begin(), got.end());
    auto after = next(page, "next_after_message_id");
    if (!after) break;
    query = "direction=after&anchor_message_id=" + *after;
  }
  EXPECT_EQ(walked, ids);
}

TEST_F(HistoryTest, BadQueriesAndStrangersAreRefused) {
  std::string room = create_room(owner);
  // Each query breaks one parameter: a zero or non-numeric limit, an unknown direction, an anchor
  // with path characters, and a replies_view that is not a boolean.
  for (const char* query : {"limit=0", "limit=abc", "direction=sideways",
                            "anchor_message_id=../x", "replies_view=maybe"}) {
    HttpResult r = get("/api/v1/messages/" + room + "/history?" + query, owner);
    EXPECT_EQ(r.status, 400) << query << " " << r.body;
  }
  // A person outside the room gets 403, distinct from the 404 for an unknown room.
  EXPECT_EQ(get("/api/v1/messages/" + room + "/history", outsider).status, 403);
  EXPECT_EQ(get("/api/v1/messages/nope/history", owner).status, 404);
  // An unknown message id and an unknown thread root both answer 404.
  EXPECT_EQ(get("/api/v1/messages/" + room + "/123", owner).status, 404);
  EXPECT_EQ(get("/api/v1/messages/" + room + "/replies/123/history", owner).status, 404);
}

TEST_F(HistoryTest, RepliesViewDecidesWhatTheRoomShows) {
  std::string room = create_room(owner);
  Message m;
  const std::string root = put(room, m);
  // m is reused, so this put is a reply to root, and the broadcast below is still a reply, now
  // with is_broadcast set.
  m.thread_root_id = root;
  const std::string reply = put(room, m);
  Message answer;
  answer.role = std::string(kRoleAssistant);
  answer.thread_root_id = root;
  answer.triggering_message_id = root;
  const std::string answer_to_root = put(room, answer);
  answer.triggering_message_id = reply;
  const std::string answer_to_reply = put(room, answer);
  m.is_broadcast = true;
  const std::string broadcast = put(room, m);
  Message plain;
  const std::string later = put(room, plain);

  // With replies_view=false, every message is listed.
  EXPECT_EQ(ids_of(history(room, "replies_view=false", owner)),
            (std::vector<std::string>{root, reply, answer_to_root, answer_to_reply, broadcast,
                                      later}));
  // With replies_view=true, the room hides the person's reply and the agent's answer to that
  // reply. It keeps the agent's answer to the root and the broadcast reply.
  EXPECT_EQ(ids_of(history(room, "replies_view=true", owner)),
            (std::vector<std::string>{root, answer_to_root, broadcast, later}));

  HttpResult thread =
      get("/api/v1/messages/" + room + "/replies/" + root + "/history?direction=before", owner);
  ASSERT_EQ(thread.status, 200) << thread.body;
  json::object page = thread.json().as_object();
  // The thread page lists all four replies, the broadcast one included, and the root record counts
  // them.
  EXPECT_EQ(ids_of(page),
            (std::vector<std::string>{reply, answer_to_root, answer_to_reply, broadcast}));
  const auto& root_record = page.at("conversation").at("reply_root_message");
  EXPECT_EQ(root_record.at("id"), root.c_str());
  EXPECT_EQ(root_record.at("reply_metadata").at("total_reply_count"), 4);
  // Nothing has been read yet, so the marker is JSON null.
  EXPECT_EQ(root_record.at("reply_membership").at("last_read_message_id"), nullptr);

  // The thread's read marker shows on its root, and never moves back.
  for (const auto& id : {answer_to_reply, reply}) {
    ASSERT_EQ(send(http::verb::post, room_path(room, "/replies/" + root + "/last_read_message"),
                   owner, json::object{{"message_id", id}})
                  .status,
              200);
  }
  thread = get("/api/v1/messages/" + room + "/replies/" + root + "/history", owner);
  // The marker stays on the answer to the reply, the newer of the two.
  EXPECT_EQ(thread.json().at("conversation").at("reply_root_message").at("reply_membership").at(
                "last_read_message_id"),
            answer_to_reply.c_str());
}

TEST_F(HistoryTest, DeletedRootsStayOnlyForTheirHumanReplies) {
  std::string room = create_room(owner);
  MessageStore store(services().db, services().clock);
  Message m;
  const std::string kept_root = put(room, m);
  Message reply;
  reply.thread_root_id = kept_root;
  put(room, reply);
  const std::string gone_root = put(room, m);
  Message answer;
  answer.role = std::string(kRoleAssistant);
  answer.thread_root_id = gone_root;
  answer.triggering_message_id = gone_root;
  const std::string agent_only = put(room, answer);
  // After these marks, the only live message under either root is the person's reply under
  // kept_root.
  store.mark_deleted(kept_root);
  store.mark_deleted(gone_root);
  store.mark_deleted(agent_only);

  // Only kept_root stays, as a placeholder. gone_root drops out because only the deleted agent
  // answer hung under it, and replies_view=true hides the reply under kept_root.
  json::object page = history(room, "replies_view=true&include_deleted=false", owner);
  ASSERT_EQ(ids_of(page), std::vector<std::string>{kept_root});
  const auto& kept = page.at("conversation").at("messages").at(0);
  EXPECT_EQ(kept.at("is_deleted"), true);
  EXPECT_TRUE(kept.at("content").as_array().empty());
  // With deleted messages included, the room shows both roots and the agent answer to gone_root;
  // the person's reply stays hidden.
  EXPECT_EQ(ids_of(history(room, "replies_view=true&include_deleted=true", owner)).size(), 3u);
}

// A page reads the reactions and reply summaries of all its records at once: each record must
// come out exactly as it does alone, and no root's summary or reactions may land on another.
TEST_F(HistoryTest, PageRecordsMatchTheRecordsAlone) {
  std::string room = create_room(owner);
  MessageStore store(services().db, services().clock);
  ReactionStore reactions(services().db);
  // Each reply gets its own author, and its id is returned so it can be deleted or answered.
  auto reply = [&](const std::string& root, const Person& who) {
    Message r;
    r.thread_root_id = root;
    r.user_id = who.id;
    return put(room, r);
  };
  Message m;
  const std::string busy = put(room, m);
  // Six people, one of them twice, and the agent: seven participants, five faces.
  std::string last_reply;
  // admin replies twice, so five distinct people reply in this loop.
  for (const Person* p : {&admin, &member, &admin, &owner, &member2, &guest})
    last_reply = reply(busy, *p);
  Message answer;
  answer.role = std::string(kRoleAssistant);
  answer.thread_root_id = busy;
  // The agent answers the last person's reply, not the root, yet still counts as a reply under
  // busy.
  answer.triggering_message_id = last_reply;
  put(room, answer);
  // external replies after the agent, so busy ends with eight replies and seven participants, of
  // which only the first five appear as faces.
  reply(busy, external);
  const std::string quiet = put(room, m);
  const std::string emptied = put(room, m);
  // emptied's only reply is deleted, so its record expects no reply summary.
  store.mark_deleted(reply(emptied, member));
  const std::string deleted = put(room, m);
  reply(deleted, member);
  // deleted loses its content after gaining a live reply, so it stays with a one-reply summary,
  // and the reaction added below must not show on it.
  store.mark_deleted(deleted);
  const std::string later = put(room, m);
  reply(later, guest);

  const std::string at = iso8601(services().clock.now());
  reactions.add(busy, "👍", member.id, at);
  reactions.add(busy, "🎉", owner.id, at);
  reactions.add(busy, "🎉", admin.id, at);
  reactions.add(quiet, "👀", owner.id, at);
  reactions.add(deleted, "👍", owner.id, at);

  json::object page = history(room, "replies_view=true", owner);
  // With replies hidden, the five roots appear in the order they were put.
  ASSERT_EQ(ids_of(page), (std::vector<std::string>{busy, quiet, emptied, deleted, later}));
  const auto& records = page.at("conversation").at("messages").as_array();

  struct Expected {
    int64_t replies;  // 0: no reply summary
    std::vector<std::string> faces;
    int64_t participants;
    std::vector<std::string> emojis;  // in the record's order
  };
  const std::vector<Expected> expected{
      {8, {admin.id, member.id, owner.id, member2.id, guest.id}, 7, {"🎉", "👍"}},
      {0, {}, 0, {"👀"}},
      {0, {}, 0, {}},
      {1, {member.id}, 1, {}},
      {1, {guest.id}, 1, {}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const auto& record = records.at(i).as_object();
    const Expected& want = expected[i];
    std::vector<std::string> emojis;
    // Emoji keys are collected in the record's own order.
    for (const auto& [emoji, _] : record.at("reactions").as_object()) emojis.emplace_back(emoji);
    EXPECT_EQ(emojis, want.emojis);
    // Zero replies means the record must have no reply_metadata at all, not a zero count.
    if (want.replies == 0) {
      EXPECT_FALSE(record.contains("reply_metadata"));
    } else {
      const auto& meta = record.at("reply_metadata");
      EXPECT_EQ(meta.at("total_reply_count"), want.replies);
      EXPECT_EQ(meta.at("unique_participant_count"), want.participants);
      std::vector<std::string> faces;
      for (const auto& id : meta.at("first_participant_ids").as_array())
        faces.emplace_back(id.as_string());
      EXPECT_EQ(faces, want.faces);
    }
    // Byte for byte what the message alone gives (a deleted one is not served alone).
    if (record.at("is_deleted") == false) {
      HttpResult alone = get("/api/v1/messages/" + room + "/" + ids_of(page).at(i), owner);
      ASSERT_EQ(alone.status, 200) << alone.body;
      // Compared as serialised text, so key order as well as values must match between the page
      // and the single record.
      EXPECT_EQ(json::serialize(record), json::serialize(alone.json().at("message")));
    }
  }
}

TEST_F(HistoryTest, IdsStayAboveStoredOnesAfterARestart) {
  std::string room = create_room(owner);
  // A message stored while the clock ran an hour ahead.
  Message m;
  m.room_id = room;
  m.role = std::string(kRoleUser);
  m.user_id = owner.id;
  // The id is issued for a clock one hour ahead, while created_at below uses the real time.
  m.id = services().message_ids.next(services().clock.now() + std::chrono::hours(1));
  m.created_at = iso8601(services().clock.now());
  MessageStore(services().db, services().clock).insert(m);

  // The database survives the restart, so the new process must still issue ids above this one.
  server.restart();
  // A fresh client, because the restarted server listens on a new port.
  HttpClient after(server.port());
  // The issuer names the port, which a restart changes: sign in again.
  const std::string token = server.sign_in(owner.email, owner.name);
  HttpResult ticket = after.get("/api/v1/workspaces/" + workspace_id + "/realtime/ticket", token);
  ASSERT_EQ(ticket.status, 200) << ticket.body;
  testing::GatewayClient socket(
      server.port(), "/ws/v1/gateway/?ticket=" + std::string(ticket.json().at("ticket").as_string()));
  ASSERT_TRUE(socket.open());
  // Subscribes to the room's chat stream and waits for the answer to the subscription.
  socket.send("subscribe", {{"stream_key", rooms::chat_stream_key(room)}});
  socket.expect();
  say(socket, room, "after the restart", "1-0001");
  // The first event after sending is passed over; the id is read from the one after it.
  next_event(socket);
  // The new message's id must sort above the one stored an hour ahead.
  EXPECT_GT(str(next_event(socket), "id"), m.id);
}

}  // namespace
}  // namespace nimbrel::service::messages
