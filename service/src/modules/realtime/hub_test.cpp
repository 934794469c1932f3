/*
 * Exercises Hub with RecordingSubscriber, which stores each delivered frame pointer instead of
 * writing it, so tests can count deliveries and compare frame identity. The tests cover fan-out
 * limited to one key, skipping the sender, the ways delivery stops (unsubscribe, detach and a
 * destroyed subscriber), and lookup of sockets by user.
 */
#include "modules/realtime/hub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbrel::service::realtime {
namespace {

class RecordingSubscriber : public Subscriber {
 public:
  explicit RecordingSubscriber(std::string user) : user_(std::move(user)) {}
  const std::string& user_id() const override { return user_; }
  void deliver(SharedFrame frame) override { frames.push_back(std::move(frame)); }
  void drop() override { dropped = true; }

  std::vector<SharedFrame> frames;
  bool dropped = false;

 private:
  std::string user_;
};

struct HubFixture : ::testing::Test {
  std::shared_ptr<RecordingSubscriber> connect(const std::string& user) {
    auto s = std::make_shared<RecordingSubscriber>(user);
    hub.attach(s);
    return s;
  }
  Hub hub;
};

TEST_F(HubFixture, PublishReachesExactlyTheSubscribersOfTheKeyWithOneSharedFrame) {
  auto a = connect("u1"), b = connect("u2"), c = connect("u3");
  EXPECT_TRUE(hub.subscribe("channel:r1::chat", a.get()));
  EXPECT_FALSE(hub.subscribe("channel:r1::chat", a.get()));  // clients re-send after reconnects
  EXPECT_TRUE(hub.subscribe("channel:r1::chat", b.get()));
  EXPECT_TRUE(hub.subscribe("channel:r2::chat", c.get()));

  EXPECT_EQ(hub.publish("channel:r1::chat", {{"event", "new_message"}}), 2u);
  ASSERT_EQ(a->frames.size(), 1u);
  ASSERT_EQ(b->frames.size(), 1u);
  EXPECT_TRUE(c->frames.empty());
  // The same pointer on both sockets shows the frame was encoded once and shared.
  EXPECT_EQ(a->frames[0].get(), b->frames[0].get());

  EXPECT_EQ(hub.publish("channel:r1::chat", {{"event", "typing_started"}}, a.get()), 1u);
  EXPECT_EQ(a->frames.size(), 1u);
  EXPECT_EQ(b->frames.size(), 2u);
  EXPECT_EQ(hub.publish("channel:nobody::chat", {}), 0u);
}

TEST_F(HubFixture, UnsubscribeDetachAndDestroyedSocketsStopDelivery) {
  auto a = connect("u1"), b = connect("u1"), c = connect("u2");
  for (auto* s : {a.get(), b.get(), c.get()}) hub.subscribe("k:1::x", s);

  EXPECT_TRUE(hub.unsubscribe("k:1::x", a.get()));
  EXPECT_FALSE(hub.unsubscribe("k:1::x", a.get()));
  hub.detach(b.get());
  // After detach, the connection entry is gone, so subscribe refuses the socket.
  EXPECT_FALSE(hub.subscribe("k:1::x", b.get()));  // a detached socket cannot come back
  c.reset();                                       // socket gone without detaching

  EXPECT_EQ(hub.publish("k:1::x", {}), 0u);
  EXPECT_TRUE(a->frames.empty());
  EXPECT_TRUE(b->frames.empty());
  // c's weak pointer has expired, so publish skipped it, but its connection entry remains until
  // detach is called.
  EXPECT_EQ(hub.connection_count(), 2u);  // a, and c's stale entry until it detaches
  EXPECT_EQ(hub.subscription_count(b.get()), 0u);
}

TEST_F(HubFixture, FindsAllSocketsOfAUser) {
  auto a = connect("u1"), b = connect("u1"), c = connect("u2");
  auto of_u1 = hub.connections_of("u1");
  EXPECT_EQ(of_u1.size(), 2u);
  for (auto& s : of_u1) EXPECT_EQ(s->user_id(), "u1");
  EXPECT_TRUE(hub.connections_of("u9").empty());
}

}  // namespace
}  // namespace nimbrel::service::realtime
