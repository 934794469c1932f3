/*
 * Tests rotation, reuse detection, expiry, session and subject revocation, purging and hash-only
 * storage of refresh tokens, using a temporary database and a clock the tests move forward by
 * hand.
 */
#include "modules/idp/refresh_tokens.h"

#include <gtest/gtest.h>

#include "testing/test_server.h"

namespace nimbrel::service::idp {
namespace {

class RefreshTokensTest : public ::testing::Test {
 protected:
  service::testing::TempDir dir;
  Database db{dir.path() / "t.db"};
  Clock clock;
  // A 24 hour ttl, so advancing the clock by 23 hours keeps tokens alive and by 25 hours expires
  // them.
  RefreshTokenStore store{db, clock, std::chrono::hours(24)};
  RefreshGrant grant{"family-1", "nimbrel-desktop", "openid offline_access", "aud",
                     Identity{"email|1", "a@example.test", "A", ""}, "session-1"};

  // Counts every row, spent and revoked ones included, to show what purging removed.
  long long rows() {
    Statement q(db, "SELECT count(*) FROM idp_refresh_tokens");
    q.step();
    return q.column_int(0);
  }
};

TEST_F(RefreshTokensTest, RotationSpendsEachTokenOnce) {
  std::string t1 = store.issue(grant);
  auto g = store.spend(t1);
  ASSERT_TRUE(std::holds_alternative<RefreshGrant>(g));
  EXPECT_EQ(std::get<RefreshGrant>(g).identity.sub, "email|1");
  std::string t2 = store.issue(std::get<RefreshGrant>(g));
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(std::holds_alternative<RefreshGrant>(store.spend(t2)));
}

TEST_F(RefreshTokensTest, ReuseRevokesTheWholeFamily) {
  std::string t1 = store.issue(grant);
  auto g = store.spend(t1);
  std::string t2 = store.issue(std::get<RefreshGrant>(g));
  RefreshGrant other = grant;
  other.family_id = "family-2";
  std::string unrelated = store.issue(other);

  // Spending t1 again revokes family-1; t2 in that family is then refused as revoked, while
  // family-2 is untouched.
  EXPECT_EQ(std::get<RefreshError>(store.spend(t1)), RefreshError::reused);
  EXPECT_EQ(std::get<RefreshError>(store.spend(t2)), RefreshError::revoked)
      << "the successor handed out before the replay is dead too";
  EXPECT_TRUE(std::holds_alternative<RefreshGrant>(store.spend(unrelated)));
}

TEST_F(RefreshTokensTest, ExpiredAndUnknownTokensAreRefused) {
  std::string t = store.issue(grant);
  // 25 hours is past the 24 hour ttl, so the token is refused as expired although it was never
  // spent.
  clock.advance(std::chrono::hours(25));
  EXPECT_EQ(std::get<RefreshError>(store.spend(t)), RefreshError::expired);
  EXPECT_EQ(std::get<RefreshError>(store.spend("made-up")), RefreshError::unknown);
}

TEST_F(RefreshTokensTest, SessionsAndSubjectsAreRevokedTogether) {
  RefreshGrant same_session = grant;
  same_session.family_id = "family-2";
  same_session.identity.sub = "email|2";
  RefreshGrant other_session = grant;
  other_session.family_id = "family-3";
  other_session.session_hash = "session-2";
  // a and b share session-1 under different subjects and families; c is in session-2 with the same
  // subject as a.
  std::string a = store.issue(grant), b = store.issue(same_session),
              c = store.issue(other_session);
  EXPECT_TRUE(store.knows_session("session-1"));
  store.revoke_session("session-1");
  EXPECT_FALSE(store.knows_session("session-1")) << "an ended session is not taken over";
  EXPECT_EQ(std::get<RefreshError>(store.spend(a)), RefreshError::revoked);
  EXPECT_EQ(std::get<RefreshError>(store.spend(b)), RefreshError::revoked);
  ASSERT_TRUE(std::holds_alternative<RefreshGrant>(store.spend(c)));

  // d is issued in session-2 for subject email|1, so revoke_subject reaches it regardless of its
  // session.
  std::string d = store.issue(other_session);
  store.revoke_subject("email|1");
  EXPECT_EQ(std::get<RefreshError>(store.spend(d)), RefreshError::revoked);
}

TEST_F(RefreshTokensTest, SpentTokensAreKeptForReuseDetectionUntilTheyExpire) {
  std::string t1 = store.issue(grant);
  std::string t2 = store.issue(std::get<RefreshGrant>(store.spend(t1)));
  // At 23 hours both rows are within their 24 hours, so the purge keeps them and t1 is still
  // recognised as reused.
  clock.advance(std::chrono::hours(23));
  store.purge_expired();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(std::get<RefreshError>(store.spend(t1)), RefreshError::reused);
  clock.advance(std::chrono::hours(2));
  // t1 and t2 are both past their day now; the next issue purges them (at most once a minute).
  std::string t3 = store.issue(grant);
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(std::get<RefreshError>(store.spend(t1)), RefreshError::unknown);
  EXPECT_TRUE(std::holds_alternative<RefreshGrant>(store.spend(t3)));
}

TEST_F(RefreshTokensTest, OnlyAHashIsStored) {
  std::string t = store.issue(grant);
  Statement q(db, "SELECT count(*) FROM idp_refresh_tokens WHERE token_hash = ?");
  // Binding the raw token finds no row, since only its hash is stored as the key.
  q.bind(1, t);
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.column_int(0), 0);
}

}  // namespace
}  // namespace nimbrel::service::idp
