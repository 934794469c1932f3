// The chat stream's send path over a real gateway: what reaches the sender alone and what the
// whole room sees, resends, the rate limit, malformed commands and typing.

#include <gtest/gtest.h>

#include "modules/messages/messages_test_support.h"

namespace nimbrel::service::messages {
namespace {

using testing::HttpClient;
using testing::HttpResult;
using testing::MessagesFixture;

class ChatCommandsTest : public MessagesFixture {
 protected:
  // The owner creates the room and adds the member, and both join the chat stream: mine is the
  // owner's connection and theirs is the member's.
  ChatCommandsTest() {
    // A channel: the agent stays out unless mentioned, so only the send path speaks.
    room = create_room(owner, "general");
    add(room, owner, member, "MEMBER");
    mine = join_stream(owner, room);
    theirs = join_stream(member, room);
  }

  std::vector<std::string> drain_mine() { return events_before_signal(*mine, *theirs, room); }
  std::vector<std::string> drain_theirs() { return events_before_signal(*theirs, *mine, room); }

  std::string room;
  std::unique_ptr<testing::GatewayClient> mine, theirs;
};

// The sender gets message_accepted and then new_message, while the other member sees only
// new_message.
TEST_F(ChatCommandsTest, AcceptanceAndErrorsGoToTheSenderAloneAndResendsPostOnce) {
  say(*mine, room, "Hello team", "1700000000000-0001");
  json::object accepted = next_event(*mine);
  EXPECT_EQ(str(accepted, "event"), "message_accepted");
  EXPECT_EQ(str(accepted, "original_message_id"), "1700000000000-0001");
  json::object posted = next_event(*mine);
  EXPECT_EQ(str(posted, "event"), "new_message");
  EXPECT_EQ(str(posted, "user_id"), owner.id);
  EXPECT_EQ(str(posted, "user_name"), owner.name);
  EXPECT_EQ(posted.at("content").at(0).at("text"), "Hello team");
  EXPECT_EQ(drain_theirs(), std::vector<std::string>{"new_message"});

  // The same client id again (a retry after a lost connection): the stored message comes back
  // to the sender, nobody else hears of it, and it is stored once.
  say(*mine, room, "Hello team", "1700000000000-0001");
  // The resend path replays acceptance and the stored record with the same id.
  EXPECT_EQ(str(next_event(*mine), "event"), "message_accepted");
  EXPECT_EQ(str(next_event(*mine), "id"), str(posted, "id"));
  // Empty text with no files fails in decode_send_message and reaches only the sender, as a
  // gateway_error.
  say(*mine, room, "", "1700000000000-0002");
  EXPECT_EQ(drain_mine(), std::vector<std::string>{"gateway_error:invalid_command"});
  EXPECT_TRUE(drain_theirs().empty());
  // After the send, the resend and the refused empty message, the history holds exactly one
  // message.
  EXPECT_EQ(ids_of(history(room, "direction=before", owner)),
            std::vector<std::string>{str(posted, "id")});
}

TEST_F(ChatCommandsTest, MalformedSendsAreInvalidCommands) {
  const std::string long_text(64'001, 'x');
  struct Case {
    std::string name;
    json::object args;
  };
  // Each case trips a check either in decode_send_message or in send_message's lookup of the
  // thread root.
  const std::vector<Case> cases{
      {"no client id", {{"message", "hi"}}},
      {"message not text", {{"message", 5}, {"original_message_id", "1-0001"}}},
      {"only spaces", {{"message", "  \n "}, {"original_message_id", "1-0001"}}},
      {"too long", {{"message", long_text}, {"original_message_id", "1-0001"}}},
      {"file path without slash",
       {{"message", "hi"}, {"original_message_id", "1-0001"}, {"file_paths", json::array{"a"}}}},
      {"file paths not a list",
       {{"message", "hi"}, {"original_message_id", "1-0001"}, {"file_paths", "/a"}}},
      {"unknown thread root",
       {{"message", "hi"}, {"original_message_id", "1-0001"}, {"thread_root_id", "123"}}},
      {"broadcast not a flag",
       {{"message", "hi"}, {"original_message_id", "1-0001"}, {"is_broadcast", "yes"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    command(*mine, room, "send_message", c.args);
    json::object error = next_event(*mine);
    EXPECT_EQ(str(error, "event"), "gateway_error");
    EXPECT_EQ(str(error, "code"), "invalid_command");
    EXPECT_EQ(error.at("details").at("stream_key"), rooms::chat_stream_key(room).c_str());
  }
  EXPECT_TRUE(drain_theirs().empty());
  // Nothing from the malformed sends was stored or broadcast.
  EXPECT_TRUE(ids_of(history(room, "direction=before", owner)).empty());

  // Exactly 64,000 characters (here two bytes each) and attachments alone are fine.
  std::string longest;
  // That is 128,000 bytes but 64,000 code points for utf8_length, which equals kMaxMessageChars
  // and passes.
  for (int i = 0; i < 64'000; ++i) longest += "\xc3\xa9";
  say(*mine, room, longest, "1-0002");
  json::object accepted_longest = next_event(*mine);
  EXPECT_EQ(str(accepted_longest, "event"), "message_accepted") << accepted_longest;
  // Skips that message's new_message event.
  next_event(*mine);
  // A message with only an attachment has content that starts with its file part, because empty
  // text adds no text part.
  say(*mine, room, "", "1-0003", {{"file_paths", json::array{"/docs/plan.pdf"}}});
  EXPECT_EQ(str(next_event(*mine), "event"), "message_accepted");
  json::object with_file = next_event(*mine);
  EXPECT_EQ(with_file.at("content").at(0).at("type"), "file");
  EXPECT_EQ(with_file.at("content").at(0).at("file_name"), "plan.pdf");
}

TEST_F(ChatCommandsTest, MoreThanSixtySendsAMinuteAreRateLimited) {
  for (int i = 0; i < 60; ++i) {
    say(*mine, room, "m" + std::to_string(i), "1-" + std::to_string(1000 + i));
    ASSERT_EQ(str(next_event(*mine), "event"), "message_accepted") << i;
    next_event(*mine);
  }
  // The 61st send within the window is refused with an "error" event that carries its client id.
  say(*mine, room, "one too many", "1-2000");
  json::object limited = next_event(*mine);
  EXPECT_EQ(str(limited, "event"), "error");
  EXPECT_EQ(str(limited, "code"), "rate_limited");
  EXPECT_EQ(str(limited, "original_message_id"), "1-2000");
  // The member saw all 60 new_message events and not the refusal.
  EXPECT_EQ(drain_theirs().size(), 60u);  // their new_message events, never the refusal

  // Others are not slowed down by one person's limit, and a minute later it lifts.
  say(*theirs, room, "still here", "1-3000");
  EXPECT_EQ(str(next_event(*theirs), "event"), "message_accepted");
  // A 61-second jump is past kRateWindow, so all 60 timestamps drop.
  test_post("/__test/clock/advance", {{"seconds", 61}});
  drain_mine();
  // Reusing "1-2000" works because the refused send was never stored, so it is not treated as a
  // resend.
  say(*mine, room, "after a minute", "1-2000");
  EXPECT_EQ(str(next_event(*mine), "event"), "message_accepted");
}

TEST_F(ChatCommandsTest, RepliesAndTypingReachTheRoomAsTheClientMatchesThem) {
  say(*mine, room, "Root", "1-0001");
  next_event(*mine);
  const std::string root = str(next_event(*mine), "id");
  drain_theirs();

  // A broadcast reply in the thread of the owner's root message.
  say(*theirs, room, "A reply", "1-0002", {{"thread_root_id", root}, {"is_broadcast", true}});
  EXPECT_EQ(str(next_event(*theirs), "event"), "message_accepted");
  json::object reply = next_event(*mine);
  EXPECT_EQ(str(reply, "thread_root_id"), root);
  EXPECT_EQ(reply.at("is_broadcast"), true);
  EXPECT_EQ(str(reply, "thread_root_preview"), "Root");
  json::object meta = next_event(*mine);
  EXPECT_EQ(str(meta, "event"), "reply_metadata_update");
  EXPECT_EQ(meta.at("total_reply_count"), 1);
  EXPECT_EQ(meta.at("first_participant_ids").at(0), member.id.c_str());
  drain_theirs();

  // A null thread_root_id reads as absent and is published as "", the room-level form.
  command(*mine, room, "typing_started", {{"channel_id", room}, {"thread_root_id", nullptr}});
  json::object typing = next_event(*theirs);
  EXPECT_EQ(str(typing, "event"), "typing_started");
  EXPECT_EQ(str(typing, "user_id"), owner.id);
  EXPECT_EQ(str(typing, "channel_id"), room);
  EXPECT_EQ(typing.at("thread_root_id"), "");
  command(*mine, room, "typing_stopped", {{"channel_id", room}, {"thread_root_id", root}});
  EXPECT_EQ(str(next_event(*theirs), "thread_root_id"), root);
  // publish skips the sender, so the owner's stream gets nothing back.
  EXPECT_TRUE(drain_mine().empty());  // one's own typing never comes back
}

// Blocking the member makes can_post false, so their send gets a forbidden error event and the
// room hears nothing.
TEST_F(ChatCommandsTest, PeopleBlockedFromPostingAreRefusedQuietly) {
  namespace ws = workspaces;
  ws::WorkspaceStore store(services().db, services().clock);
  store.set_blocked(workspace_id, member.id, true);
  say(*theirs, room, "hello?", "1-0001");
  json::object refused = next_event(*theirs);
  EXPECT_EQ(str(refused, "event"), "error");
  EXPECT_EQ(str(refused, "code"), "forbidden");
  EXPECT_EQ(str(refused, "original_message_id"), "1-0001");
  EXPECT_TRUE(drain_mine().empty());
}

}  // namespace
}  // namespace nimbrel::service::messages
