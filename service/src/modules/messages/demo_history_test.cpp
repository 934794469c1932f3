// The demo data's conversations: what the rooms show on first start, and that starting again with
// the demo data adds nothing.

#include <gtest/gtest.h>

#include <set>

#include "modules/messages/message_store.h"
#include "modules/seed/demo_seed.h"
#include "testing/test_server.h"

namespace nimbrel::service::messages {
namespace {

using service::testing::TestServer;

Page whole_room(TestServer& server, std::string_view room_id,
                std::optional<std::string> thread = std::nullopt) {
  MessageStore store(server.app().services().db, server.app().services().clock);
  return store.page(HistoryScope{std::string(room_id), std::move(thread), false, false},
                    Direction::before, std::nullopt, 100);
}

TEST(DemoHistoryTest, RoomsHaveABelievableConversationOnce) {
  TestServer server({.seed = "demo"});
  Page launch = whole_room(server, seed::kProductLaunchRoomId);
  ASSERT_GE(launch.messages.size(), 20u);

  // Several people talk, and everything sorts as the ids say.
  std::set<std::string> authors;
  std::string previous;
  for (const auto& m : launch.messages) {
    if (m.user_id) authors.insert(*m.user_id);
    EXPECT_GT(m.id, previous);
    previous = m.id;
  }
  EXPECT_GE(authors.size(), 5u);

  // A reply thread, and an agent answer with a table and code placed under its question.
  std::optional<std::string> thread_root;
  const Message* answer = nullptr;
  for (const auto& m : launch.messages) {
    if (m.thread_root_id && m.role == kRoleUser) thread_root = m.thread_root_id;
    if (m.role == kRoleAssistant) answer = &m;
  }
  ASSERT_TRUE(thread_root.has_value());
  EXPECT_GE(whole_room(server, seed::kProductLaunchRoomId, thread_root).messages.size(), 3u);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->thread_root_id, answer->triggering_message_id);
  const std::string text = plain_text(answer->content);
  EXPECT_NE(text.find("|---|"), std::string::npos);
  EXPECT_NE(text.find("```sql"), std::string::npos);

  // Every demo room has something to show, the room list's preview included. (The statement
  // ends here: the restart below closes its database.)
  {
    Statement rooms(server.app().services().db,
                    "SELECT COUNT(*) FROM rooms r WHERE r.last_message_id IS NOT NULL AND EXISTS"
                    " (SELECT 1 FROM messages m WHERE m.room_id = r.id)");
    ASSERT_TRUE(rooms.step());
    EXPECT_EQ(rooms.column_int(0), 16);
  }

  // A new message after the demo history sorts after it.
  const std::string newest = launch.messages.back().id;
  EXPECT_GT(server.app().services().message_ids.next(server.app().services().clock.now()), newest);

  server.restart();
  EXPECT_EQ(whole_room(server, seed::kProductLaunchRoomId).messages.size(), launch.messages.size());
}

}  // namespace
}  // namespace nimbrel::service::messages
