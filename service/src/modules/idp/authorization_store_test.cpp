/*
 * Drives AuthorizationStore directly with a test Clock moved forward by hand, checking one-time
 * redemption, expiry of codes and requests, and the capacity bound that pushes out the oldest
 * entry of each kind.
 */
#include "modules/idp/authorization_store.h"

#include <gtest/gtest.h>

namespace nimbrel::service::idp {
namespace {

TEST(AuthorizationStore, CodesAreOneTimeAndExpire) {
  Clock clock;
  // Codes live 300 seconds here, which the expiry case below relies on.
  AuthorizationStore store(clock, std::chrono::seconds(300));
  AuthorizationRequest req;
  req.redirect_uri = "app://localhost";
  Identity who{"email|1", "a@example.test", "A", ""};

  std::string code = store.issue_code(req, who);
  auto first = store.redeem(code);
  ASSERT_TRUE(std::holds_alternative<AuthorizationCode>(first));
  std::string family = std::get<AuthorizationCode>(first).family_id;
  EXPECT_FALSE(family.empty());

  std::string reused_family;
  // Passing the out-parameter makes redeem hand back the family id of the first use together with
  // CodeError::reused.
  auto second = store.redeem(code, &reused_family);
  ASSERT_TRUE(std::holds_alternative<CodeError>(second));
  EXPECT_EQ(std::get<CodeError>(second), CodeError::reused);
  EXPECT_EQ(reused_family, family) << "so the tokens of the first use can be revoked";

  std::string stale = store.issue_code(req, who);
  // Advancing exactly 300 seconds makes now equal to the expiry, and redeem treats equal as
  // expired.
  clock.advance(std::chrono::seconds(300));
  EXPECT_EQ(std::get<CodeError>(store.redeem(stale)), CodeError::expired);
  // A code never issued was never spent either, so it is unknown, not reused.
  EXPECT_EQ(std::get<CodeError>(store.redeem("nonsense")), CodeError::unknown);
}

TEST(AuthorizationStore, PendingRequestsCanBeDroppedAndExpire) {
  Clock clock;
  AuthorizationStore store(clock, std::chrono::seconds(300));
  std::string id = store.save_request(AuthorizationRequest{});
  EXPECT_TRUE(store.find_request(id));
  store.drop_request(id);
  EXPECT_FALSE(store.find_request(id));
  std::string old = store.save_request(AuthorizationRequest{});
  // One hour is past the 30-minute kRequestLifetime, so find_request reports nothing even without
  // a drop.
  clock.advance(std::chrono::hours(1));
  EXPECT_FALSE(store.find_request(old));
}

TEST(AuthorizationStore, TheOldestPendingRequestsAndCodesMakeRoomBeyondTheCapacity) {
  Clock clock;
  // Capacity 2 makes a third insert push out the first, for requests and codes alike.
  AuthorizationStore store(clock, std::chrono::seconds(300), 2);
  std::string r1 = store.save_request(AuthorizationRequest{});
  std::string r2 = store.save_request(AuthorizationRequest{});
  std::string r3 = store.save_request(AuthorizationRequest{});
  EXPECT_FALSE(store.find_request(r1));
  EXPECT_TRUE(store.find_request(r2));
  EXPECT_TRUE(store.find_request(r3));

  Identity who{"email|1", "a@example.test", "A", ""};
  std::string c1 = store.issue_code({}, who), c2 = store.issue_code({}, who),
              c3 = store.issue_code({}, who);
  // c1 was pushed out before use, so it was never recorded as spent and reads as unknown; c3
  // redeems once and is then reused.
  EXPECT_EQ(std::get<CodeError>(store.redeem(c1)), CodeError::unknown);
  EXPECT_TRUE(std::holds_alternative<AuthorizationCode>(store.redeem(c2)));
  EXPECT_TRUE(std::holds_alternative<AuthorizationCode>(store.redeem(c3)));
  EXPECT_EQ(std::get<CodeError>(store.redeem(c3)), CodeError::reused);
}

}  // namespace
}  // namespace nimbrel::service::idp
