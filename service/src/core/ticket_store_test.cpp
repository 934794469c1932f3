/*
 * Tests TicketStore's issue and consume rules with a Clock that the tests advance by hand, along
 * with the ExpiringMap underneath it. Each case checks outcomes a caller can observe: which
 * tickets are accepted, when the per-user limit applies and is released, and which keys the map
 * reports as dropped.
 */
#include "core/ticket_store.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/http_error.h"

namespace nimbrel::service {
namespace {

TEST(TicketStore, OneTimeShortLivedAndBoundToItsKind) {
  Clock clock;
  TicketStore store(clock, std::chrono::seconds(60));

  std::string t = store.issue(kRealtimeTicket, "user-1", "ws-1");
  // The ticket may use only the base64url alphabet.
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
  // sse was already spent by the wrong-kind attempt on the line above.
  EXPECT_FALSE(store.consume(sse, kSseTicket)) << "a failed attempt spends the ticket too";

  std::string late = store.issue(kSseTicket, "user-1");
  // late expires at 60 s and fresh at 119 s. At 60 s late is refused, because consume treats
  // expires_at itself as expired, while fresh is still good.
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
  // The 100 tickets must be distinct. Two minutes later they have all expired, and the next issue
  // purges them, leaving only the new ticket.
  for (int i = 0; i < 100; ++i) seen.insert(store.issue(kSseTicket, "u"));
  EXPECT_EQ(seen.size(), 100u);
  clock.advance(std::chrono::minutes(2));
  store.issue(kSseTicket, "u");
  EXPECT_EQ(store.size(), 1u);
}

TEST(TicketStore, EachUserHoldsAtMostTheLimitOfUnspentTickets) {
  Clock clock;
  // With a limit of 3, a fourth ticket of any kind throws 429 TOO_MANY_TICKETS, while another user
  // can still get tickets.
  TicketStore store(clock, std::chrono::seconds(60), 3);
  std::vector<std::string> held;
  for (int i = 0; i < 3; ++i) held.push_back(store.issue(kRealtimeTicket, "greedy"));
  try {
    store.issue(kSseTicket, "greedy");
    ADD_FAILURE() << "a fourth ticket was issued";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.status(), http::status::too_many_requests);
    EXPECT_EQ(e.code(), "TOO_MANY_TICKETS");
  }
  EXPECT_NO_THROW(store.issue(kRealtimeTicket, "someone-else"));

  // Spending one (even with the wrong kind) or letting them expire frees places.
  EXPECT_FALSE(store.consume(held[0], kSseTicket));
  EXPECT_NO_THROW(held[0] = store.issue(kRealtimeTicket, "greedy"));
  EXPECT_THROW(store.issue(kRealtimeTicket, "greedy"), HttpError);
  // All of greedy's tickets now expire at 60 s, so the purge inside the next issue frees all three
  // places.
  clock.advance(std::chrono::seconds(60));
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(store.issue(kRealtimeTicket, "greedy"));
  EXPECT_EQ(store.outstanding_for("greedy"), 3u);
}

TEST(ExpiringMap, DropsExpiredAndOldestEntriesFromTheFrontOnly) {
  Clock clock;
  // Capacity 3, with entries expiring at 10, 20, 30 and 40 s. Inserting d evicts a and reports it.
  // After c is taken, a purge at 35 s drops b and leaves d, so one entry remains. c is not
  // reported because take already removed it.
  ExpiringMap<int> map(3);
  std::vector<std::string> dropped;
  auto note = [&](const std::string& key, int&) { dropped.push_back(key); };
  auto t0 = clock.now();
  map.insert("a", 1, t0 + std::chrono::seconds(10), t0, note);
  map.insert("b", 2, t0 + std::chrono::seconds(20), t0, note);
  map.insert("c", 3, t0 + std::chrono::seconds(30), t0, note);
  map.insert("d", 4, t0 + std::chrono::seconds(40), t0, note);
  EXPECT_EQ(dropped, std::vector<std::string>{"a"}) << "the oldest makes room";
  EXPECT_EQ(map.find("a"), nullptr);

  ASSERT_TRUE(map.take("c"));
  map.purge(t0 + std::chrono::seconds(35), note);
  EXPECT_EQ(dropped, (std::vector<std::string>{"a", "b"})) << "a taken entry is not reported";
  ASSERT_NE(map.find("d"), nullptr);
  EXPECT_EQ(map.find("d")->value, 4);
  EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace nimbrel::service
