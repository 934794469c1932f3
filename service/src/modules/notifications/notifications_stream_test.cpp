// The notification stream as the client reads it: the one-time ticket, "connected" first,
// events under their stream names in the envelope, heartbeats, the cut-off of a stream that does
// not read, "reconnected" after missed events, and what message, room and invitation writes send.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <optional>

#include "modules/messages/message_notices.h"
#include "modules/messages/messages_test_support.h"
#include "modules/notifications/stream_hub.h"

namespace nimbrel::service::notifications::testing {
namespace {

using messages::testing::MessagesFixture;
using rooms::testing::Person;
using service::testing::HttpResult;

struct Event {
  std::string name;
  std::string data;
  json::value json() const { return json::parse(data); }
};

// A raw event-stream reader: reads with a timeout, so "nothing came" is a plain answer.
class StreamReader {
 public:
  StreamReader(unsigned short port, const std::string& target) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    asio::write(socket_, asio::buffer("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                      std::to_string(port) + "\r\n\r\n"));
    set_timeout(std::chrono::milliseconds(5000));
    // The header block ends at the first blank line.
    while (buffer_.find("\r\n\r\n") == std::string::npos && fill()) {
    }
    auto end = buffer_.find("\r\n\r\n");
    head_ = buffer_.substr(0, end == std::string::npos ? buffer_.size() : end);
    buffer_.erase(0, end == std::string::npos ? buffer_.size() : end + 4);
  }

  const std::string& head() const { return head_; }
  bool accepted() const { return head_.starts_with("HTTP/1.1 200"); }

  // The next event, or nullopt when none came within `wait` or the stream ended.
  std::optional<Event> next(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    set_timeout(wait);
    for (;;) {
      auto end = buffer_.find("\n\n");
      if (end != std::string::npos) {
        std::string block = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        Event e;
        std::size_t at = 0;
        while (at < block.size()) {
          auto nl = block.find('\n', at);
          std::string line = block.substr(at, nl == std::string::npos ? nl : nl - at);
          if (line.starts_with("event: ")) e.name = line.substr(7);
          if (line.starts_with("data: ")) e.data += line.substr(6);
          if (nl == std::string::npos) break;
          at = nl + 1;
        }
        if (!e.name.empty()) return e;
        continue;  // a comment
      }
      if (!fill()) return std::nullopt;
    }
  }

  // The next event other than heartbeats.
  std::optional<Event> next_real() {
    for (;;) {
      auto e = next();
      if (!e || e->name != "heartbeat") return e;
    }
  }

  // True once the service closed the stream.
  bool ended() {
    for (int i = 0; i < 100; ++i) {
      if (!next(std::chrono::milliseconds(100)) && closed_) return true;
    }
    return closed_;
  }

 private:
  void set_timeout(std::chrono::milliseconds wait) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(wait.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    wait_ = wait;
  }
  bool fill() {
    // Asio's blocking read waits in poll() without a limit once the socket is non-blocking
    // underneath, whatever SO_RCVTIMEO says: wait here, with the limit, for something to read.
    pollfd ready{socket_.native_handle(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait_.count())) <= 0) return false;
    char chunk[4096];
    boost::system::error_code ec;
    std::size_t n = socket_.read_some(asio::buffer(chunk), ec);
    if (ec) {
      if (ec == asio::error::eof || ec == asio::error::connection_reset) closed_ = true;
      return false;
    }
    buffer_.append(chunk, n);
    return true;
  }

  asio::io_context io_;
  tcp::socket socket_;
  std::string buffer_;
  std::string head_;
  bool closed_ = false;
  std::chrono::milliseconds wait_{5000};
};

class NotificationStream : public MessagesFixture {
 protected:
  std::string ticket(const Person& who) {
    HttpResult r = send(http::verb::post, "/api/v1/notifications/sse/ticket", who);
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("ticket").as_string());
  }

  // An open stream that has read its "connected" event.
  std::unique_ptr<StreamReader> open(const Person& who, bool expect_reconnected = false) {
    auto reader = std::make_unique<StreamReader>(
        server.port(), "/api/v1/notifications/stream?ticket=" + ticket(who));
    EXPECT_TRUE(reader->accepted()) << reader->head();
    auto first = reader->next();
    EXPECT_TRUE(first && first->name == "connected");
    if (first) {
      EXPECT_EQ(first->json().at("v"), 1);
      EXPECT_EQ(first->json().at("event_type"), "system:connected");
    }
    if (expect_reconnected) {
      auto second = reader->next();
      EXPECT_TRUE(second && second->name == "reconnected");
    }
    return reader;
  }

  json::object switch_(const std::string& path, const json::object& body) {
    HttpResult r = server.post_json(path, body);
    EXPECT_EQ(r.status, 200) << path << ": " << r.body;
    return r.json().as_object();
  }

  // The payload of the next event of that name, skipping others.
  static json::object payload_of(StreamReader& reader, const std::string& name) {
    for (int i = 0; i < 50; ++i) {
      auto e = reader.next_real();
      if (!e) break;
      if (e->name == name) return e->json().at("payload").as_object();
    }
    ADD_FAILURE() << "no " << name;
    return {};
  }
};

TEST_F(NotificationStream, TicketsAreOneTimeAndEventsComeInTheEnvelope) {
  std::string t = ticket(member);
  StreamReader refused(server.port(), "/api/v1/notifications/stream?ticket=nonsense");
  EXPECT_NE(refused.head().find("401"), std::string::npos) << refused.head();

  StreamReader first(server.port(), "/api/v1/notifications/stream?ticket=" + t);
  ASSERT_TRUE(first.accepted()) << first.head();
  EXPECT_NE(first.head().find("text/event-stream"), std::string::npos);
  ASSERT_EQ(first.next()->name, "connected");
  StreamReader again(server.port(), "/api/v1/notifications/stream?ticket=" + t);
  EXPECT_FALSE(again.accepted());

  switch_("/__test/notifications/publish",
          {{"user_id", member.id}, {"event", "dms_changed"}, {"data", {{"workspace_id", "w"}}}});
  auto typed = first.next_real();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->name, "dms_changed");
  EXPECT_EQ(typed->json(), json::parse(R"({"v":1,"type":"event","event_type":"channel:dms_changed",)"
                                       R"("payload":{"workspace_id":"w"}})"));

  switch_("/__test/notifications/publish",
          {{"email", member.email}, {"event", "connected"}, {"data", "not json"}, {"raw", true}});
  auto raw = first.next_real();
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->name, "connected");
  EXPECT_EQ(raw->data, "not json");

  // A failing ticket request is the client's to retry.
  switch_("/__test/fail-next-ticket", {{"kind", "stream"}});
  EXPECT_EQ(send(http::verb::post, "/api/v1/notifications/sse/ticket", member).status, 503);
}

TEST_F(NotificationStream, HeartbeatsFollowTheSwitch) {
  auto reader = open(member);
  switch_("/__test/notifications/heartbeat", {{"interval_ms", 50}});
  auto beat = reader->next(std::chrono::milliseconds(2000));
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->name, "heartbeat");
  EXPECT_EQ(beat->json().at("event_type"), "system:heartbeat");

  switch_("/__test/notifications/heartbeat", {{"interval_ms", 50}, {"silenced", true}});
  // At most one beat already on its way; then silence.
  reader->next(std::chrono::milliseconds(200));
  EXPECT_FALSE(reader->next(std::chrono::milliseconds(400)));
  EXPECT_EQ(server.post_json("/__test/notifications/heartbeat", {{"interval_ms", 1}}).status, 400);
}

TEST_F(NotificationStream, AStreamThatFallsBehindIsCutOffAndTheNextOneCatchesUp) {
  auto stalled = open(member);
  // One handler call queues the whole burst before any write can finish.
  json::object r = switch_("/__test/notifications/publish",
                           {{"user_id", member.id},
                            {"event", "channel_layout_changed"},
                            {"data", json::object{{"workspace_id", workspace_id}}},
                            {"count", static_cast<int64_t>(kMaxQueuedFrames) + 2}});
  EXPECT_EQ(r.at("delivered"), 0) << "the stream was cut off before the last one";
  EXPECT_TRUE(stalled->ended());
  auto next = open(member, /*expect_reconnected=*/true);

  // A dropped stream: events published meanwhile are missed, so the next stream says so.
  EXPECT_EQ(switch_("/__test/notifications/drop", {{"user_id", member.id}}).at("dropped"), 1);
  EXPECT_TRUE(next->ended());
  switch_("/__test/notifications/publish", {{"user_id", member.id}, {"event", "dms_changed"}});
  auto after = open(member, /*expect_reconnected=*/true);
  // Without missed events a new stream starts plainly.
  switch_("/__test/notifications/drop", {{"user_id", member.id}});
  auto plain = open(member);
  switch_("/__test/notifications/publish", {{"user_id", member.id}, {"event", "dms_changed"}});
  EXPECT_EQ(plain->next_real()->name, "dms_changed");
}

TEST_F(NotificationStream, MessagesReachEveryMembersListsAndNotifyThoseConcerned) {
  std::string room = create_room(owner, "plans");
  add(room, owner, member, "MEMBER");
  add(room, owner, member2, "MEMBER");
  auto owners = open(owner);
  auto members = open(member);
  auto others = open(member2);

  auto socket = join_stream(owner, room);
  say(*socket, room, "hi [@Mia Member](" + member.id + ") look", "1700000000000-0001");

  for (StreamReader* r : {owners.get(), members.get(), others.get()}) {
    json::object last = payload_of(*r, "channel_last_message_updated");
    EXPECT_EQ(last.at("channel_id"), room.c_str());
    EXPECT_EQ(last.at("last_message_sender_id"), ("user:" + owner.id).c_str());
    EXPECT_EQ(last.at("last_message_preview"), ("hi [@Mia Member](" + member.id + ") look").c_str());
  }
  json::object n = payload_of(*members, "new_notification").at("notification").as_object();
  EXPECT_EQ(n.at("type"), "MENTION");
  EXPECT_EQ(n.at("entity_id"), room.c_str());
  EXPECT_EQ(n.at("title"), owner.name.c_str());
  EXPECT_EQ(n.at("is_read"), false);
  EXPECT_EQ(n.at("meta").at("mentioner_id"), owner.id.c_str());
  EXPECT_EQ(n.at("meta").at("channel_name"), "plans");

  // Nobody else was concerned: the next thing the others see is the probe.
  switch_("/__test/notifications/publish", {{"user_id", member2.id}, {"event", "dms_changed"}});
  EXPECT_EQ(others->next_real()->name, "dms_changed");
}

TEST_F(NotificationStream, RoomWritesAndInvitationsChangeTheRightLists) {
  auto owners = open(owner);
  std::string room = create_room(owner, "launch");
  EXPECT_EQ(payload_of(*owners, "channel_layout_changed").at("workspace_id"),
            workspace_id.c_str());

  auto members = open(member);
  add(room, owner, member, "MEMBER");
  EXPECT_EQ(payload_of(*members, "channel_layout_changed").at("workspace_id"),
            workspace_id.c_str());
  json::object added = payload_of(*members, "new_notification").at("notification").as_object();
  EXPECT_EQ(added.at("type"), "ADDED_TO_CHANNEL");
  EXPECT_EQ(added.at("meta").at("adder_id"), owner.id.c_str());

  auto outsiders = open(outsider);
  HttpResult invited =
      send(http::verb::post, "/api/v1/users/workspaces/" + workspace_id + "/invitations", owner,
           json::object{{"email", outsider.email}, {"role", "MEMBER"}});
  ASSERT_EQ(invited.status, 200) << invited.body;
  json::object inv = payload_of(*outsiders, "new_notification").at("notification").as_object();
  EXPECT_EQ(inv.at("type"), "WORKSPACE_INVITATION");
  EXPECT_EQ(inv.at("entity_id"), workspace_id.c_str());
  EXPECT_EQ(inv.at("meta").at("workspace_name"), "Acme");
}

TEST_F(NotificationStream, JoiningOrLeavingAThreadChangesEveryMembersLayout) {
  std::string thread = create_room(owner, "draft", /*thread=*/true);
  std::string channel = create_room(owner, "general");
  auto owners = open(owner);
  auto members = open(member);
  auto others = open(member2);
  // The thread's only member had it as private; a second member makes it shared for both.
  add(thread, owner, member, "MEMBER");
  for (StreamReader* r : {owners.get(), members.get()}) {
    EXPECT_EQ(payload_of(*r, "channel_layout_changed").at("workspace_id"), workspace_id.c_str());
  }
  // Leaving makes it private again for the one who stays.
  ASSERT_EQ(send(http::verb::delete_, room_path(thread, "/members/" + member.id), owner).status,
            200);
  EXPECT_EQ(payload_of(*owners, "channel_layout_changed").at("workspace_id"), workspace_id.c_str());
  // A channel's entry does not follow its members: only the one added hears of it.
  add(channel, owner, member2, "MEMBER");
  EXPECT_EQ(payload_of(*others, "channel_layout_changed").at("workspace_id"), workspace_id.c_str());
  switch_("/__test/notifications/publish", {{"user_id", owner.id}, {"event", "dms_changed"}});
  EXPECT_EQ(owners->next_real()->name, "dms_changed");
}

TEST(MentionMarkup, NamesThePeopleLinked) {
  const std::string a = "0b8e8f0e-1111-4222-8333-444455556666";
  const std::string b = "1b8e8f0e-1111-4222-8333-444455556666";
  EXPECT_EQ(messages::mentioned_user_ids("[@A](" + a + ") and [@B](" + b + ") and [@A](" + a + ")"),
            (std::vector<std::string>{a, b}));
  EXPECT_TRUE(messages::mentioned_user_ids("[x](not-an-id) [y](" + a).empty());
}

}  // namespace
}  // namespace nimbrel::service::notifications::testing
