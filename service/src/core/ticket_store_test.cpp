#include "core/ticket_store.h"

#include <gtest/gtest.h>

#include <set>

namespace nimbrel::service {
namespace {

TEST(TicketStore, OneTimeShortLivedAndBoundToItsKind) {
  Clock clock;
  TicketStore store(clock, std::chrono::seconds(60));

  std::string t = store.issue(kRealtimeTicket, "user-1", "ws-1");
  EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos)
      << "must survive being appended to a URL unencoded";
  auto grant = store.consume(t, kRealtimeTicket);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->user_id, "user-1");
  EXPECT_EQ(grant->workspace_id, "ws-1");
  EXPECT_FALSE(store.consume(t, kRealtimeTicket)) << "second use";

  std::string sse = store.issue(kSseTicket, "user-1");
  EXPECT_FALSE(store.consume(sse, kRealtimeTicket)) << "wrong kind";
  EXPECT_FALSE(store.consume(sse, kSseTicket)) << "a failed attempt spends the ticket too";

  std::string late = store.issue(kSseTicket, "user-1");
  clock.advance(std::chrono::seconds(59));
  std::string fresh = store.issue(kSseTicket, "user-2");
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(store.consume(late, kSseTicket)) << "expired";
  EXPECT_TRUE(store.consume(fresh, kSseTicket));
  EXPECT_FALSE(store.consume("", kSseTicket));
}

TEST(TicketStore, ExpiredTicketsDoNotAccumulate) {
  Clock clock;
  TicketStore store(clock, std::chrono::seconds(60));
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) seen.insert(store.issue(kSseTicket, "u"));
  EXPECT_EQ(seen.size(), 100u);
  clock.advance(std::chrono::minutes(2));
  store.issue(kSseTicket, "u");
  EXPECT_EQ(store.size(), 1u);
}

}  // namespace
}  // namespace nimbrel::service
