// A room's chat stream on the gateway: open to the room's members on sockets of its workspace,
// taken away from whoever leaves, is removed or loses the room, and carrying the commands that
// modules register.

#include <gtest/gtest.h>

#include "modules/realtime/gateway.h"
#include "modules/realtime/realtime_module.h"
#include "modules/rooms/rooms_test_support.h"
#include "testing/gateway_client.h"

namespace nimbrel::service::rooms::testing {
namespace {

using service::testing::GatewayClient;

// Room fixture with helpers to open gateway sockets, subscribe, and publish test events.
class RoomChatStreamTest : public RoomsFixture {
 protected:
  // Fetches a ticket for the given workspace over HTTP, then opens a socket with it. EXPECT is
  // used instead of ASSERT, so a failure is recorded and the socket is still returned.
  std::unique_ptr<GatewayClient> connect(const Person& who, const std::string& workspace) {
    HttpResult t = get("/api/v1/workspaces/" + workspace + "/realtime/ticket", who);
    EXPECT_EQ(t.status, 200) << t.body;
    auto socket = std::make_unique<GatewayClient>(
        server.port(), "/ws/v1/gateway/?ticket=" + std::string(t.json().at("ticket").as_string()));
    EXPECT_TRUE(socket->open());
    return socket;
  }

  // The answer to a subscribe frame: "subscribed", or the error's code.
  static std::string subscribe(GatewayClient& socket, const std::string& key) {
    // Reads exactly one frame, assuming the next frame on the socket is the answer to this
    // subscribe.
    socket.send("subscribe", {{"stream_key", key}});
    json::value frame = socket.expect();
    if (frame.at("type") == "error") return std::string(frame.at("payload").at("code").as_string());
    return std::string(frame.at("payload").at("data").at("status").as_string());
  }

  std::size_t publish(const std::string& key) {
    // Returns how many subscribers the event reached. The tests use this count to prove that
    // removed sockets are off the stream.
    return realtime::gateway(services()).hub().publish(key, json::object{{"event", "ping_test"}});
  }
};

TEST_F(RoomChatStreamTest, OpenToMembersOnSocketsOfTheRoomsWorkspace) {
  std::string room = create_room(owner);
  add(room, owner, member, "GUEST");
  const std::string key = chat_stream_key(room);

  auto socket = connect(member, workspace_id);
  EXPECT_EQ(subscribe(*socket, key), "subscribed");
  // Being in the workspace is not enough. A room of the same workspace that the member is not in
  // is refused, and so is a non-member admin.
  EXPECT_EQ(subscribe(*socket, chat_stream_key(create_room(owner, "other"))), "forbidden");
  auto stranger = connect(admin, workspace_id);
  EXPECT_EQ(subscribe(*stranger, key), "forbidden");

  // The same member on a socket of another workspace of theirs.
  auto side = directory(services()).workspaces().create_workspace("Side", "PERSONAL", member.id);
  // The ticket binds the socket to the side workspace, so membership in the room does not carry
  // over.
  auto elsewhere = connect(member, side.id);
  EXPECT_EQ(subscribe(*elsewhere, key), "forbidden");
}

TEST_F(RoomChatStreamTest, RemovalLeavingAndDeletionTakeTheStreamAway) {
  std::string room = create_room(owner);
  add(room, owner, member, "MEMBER");
  add(room, owner, member2, "MEMBER");
  const std::string key = chat_stream_key(room);
  auto removed = connect(member, workspace_id);
  auto stays = connect(member2, workspace_id);
  auto owners = connect(owner, workspace_id);
  for (auto* s : {removed.get(), stays.get(), owners.get()})
    ASSERT_EQ(subscribe(*s, key), "subscribed");

  ASSERT_EQ(send(http::verb::delete_, room_path(room, "/members/" + member.id), owner).status, 200);
  // Removal pushes an error frame to the removed socket unasked.
  json::value lost = removed->expect();
  EXPECT_EQ(lost.at("type"), "error");
  EXPECT_EQ(lost.at("payload").at("code"), "forbidden");
  EXPECT_EQ(lost.at("payload").at("message"), "no access to this channel");
  EXPECT_EQ(lost.at("payload").at("details").at("stream_key"), json::value(key));
  EXPECT_EQ(subscribe(*removed, key), "forbidden");
  // Two receivers: member2 and the owner.
  EXPECT_EQ(publish(key), 2u);  // nothing more for the removed person
  EXPECT_EQ(stays->expect().at("payload").at("data").at("event"), "ping_test");

  ASSERT_EQ(send(http::verb::delete_, room_path(room, "/members/" + member2.id), member2).status,
            200);
  // Leaving on one's own request ends the stream just as removal does.
  EXPECT_EQ(stays->expect().at("payload").at("code"), "forbidden");
  owners->expect();  // the event published above

  // Deleting the room ends the owner's stream too, after which nobody receives its events.
  ASSERT_EQ(send(http::verb::delete_, room_path(room), owner).status, 200);
  EXPECT_EQ(owners->expect().at("payload").at("code"), "forbidden");
  EXPECT_EQ(publish(key), 0u);
}

TEST_F(RoomChatStreamTest, CommandsGoToTheModuleThatRegisteredThem) {
  std::string room = create_room(owner);
  const std::string key = chat_stream_key(room);
  // The handler rebuilds the key the socket subscribed to from the context's kind and channel plus
  // the room id. That is how the echo reaches this socket.
  directory(services())
      .add_chat_command("echo", [](const realtime::CommandContext& context, const Room& r) {
        context.hub.publish(context.key.kind + ":" + r.id + "::" + context.key.channel,
                            {{"event", "echo"}, {"room_name", r.name}});
        return std::optional<realtime::ProtocolError>();
      });
  auto socket = connect(owner, workspace_id);
  ASSERT_EQ(subscribe(*socket, key), "subscribed");
  socket->send("command", {{"name", "echo"}, {"stream_key", key}, {"args", json::object{}}});
  // "team-product" is the name the room got from create_room without an explicit name.
  EXPECT_EQ(socket->expect().at("payload").at("data").at("room_name"), "team-product");
  socket->send("command", {{"name", "nope"}, {"stream_key", key}, {"args", json::object{}}});
  json::value error = socket->expect();
  EXPECT_EQ(error.at("payload").at("code"), "invalid_command");
  EXPECT_EQ(error.at("payload").at("details").at("command"), "nope");
  // Commands on a room one may not open never reach the module.
  socket->send("command", {{"name", "echo"},
                           {"stream_key", chat_stream_key(create_room(admin, "admins"))},
                           {"args", json::object{}}});
  // If the handler had run, the next frame would be its echo event. Getting the error first shows
  // the command was stopped before it.
  EXPECT_EQ(socket->expect().at("payload").at("code"), "forbidden");
}

}  // namespace
}  // namespace nimbrel::service::rooms::testing
