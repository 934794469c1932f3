/*
 * Serves each room's chat stream: it decides who may subscribe, sends stream commands to the
 * handlers added to the room directory, and pulls the stream from people who lose the room. A
 * subscription is allowed only when may_access passes. Each command is checked first against the
 * registry, then the room is checked, and send_message in a landing direct message is handled
 * apart. The directory's removal hooks call revoke, which unsubscribes the person's sockets and
 * sends each one a forbidden error carrying the stream key.
 */
#include "modules/rooms/chat_stream.h"

#include <memory>

#include "modules/realtime/error_codes.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/outbound.h"
#include "modules/realtime/realtime_module.h"
#include "modules/rooms/routes.h"

namespace nimbrel::service::rooms {

namespace {

namespace rt = realtime;

// The text the client drops a subscription on without a word.
constexpr std::string_view kNoAccess = "no access to this channel";

class RoomChatStream final : public rt::StreamHandler {
 public:
  explicit RoomChatStream(RoomDirectory& rooms) : rooms_(rooms) {}

  // All three must hold: the room exists, it belongs to the identity's workspace, and the
  // directory gives the user some access. A missing room refuses the subscription rather than
  // raising an error.
  bool may_access(const rt::Identity& identity, const rt::StreamKey& key) override {
    auto room = rooms_.find(key.id);
    return room && room->workspace_id == identity.workspace_id &&
           rooms_.access(*room, identity.user_id).has_value();
  }

  std::optional<rt::ProtocolError> on_command(const rt::CommandContext& context) override {
    // The command name is checked before the room, so a bad name gets invalid-command even on a
    // deleted room.
    const ChatCommand* command = rooms_.chat_command(context.command.name);
    if (command == nullptr) {
      return rt::ProtocolError{std::string(rt::error_code::kInvalidCommand), "unknown command", {}};
    }
    auto room = rooms_.find(context.key.id);
    if (!room) {
      return rt::ProtocolError{std::string(rt::error_code::kNotFound),
                               "this conversation does not exist or was deleted",
                               {}};
    }
    // Only send_message is diverted for landing direct messages; any other command in such a room
    // still goes to its registered handler.
    if (context.command.name == "send_message" && room->type == kLandingDmType) {
      return send_from_landing_dm(rooms_, context, *room);
    }
    return (*command)(context, *room);
  }

 private:
  RoomDirectory& rooms_;
};

// Unsubscribes the person's sockets from the stream and tells each, as a refused subscription
// would, so the client lets the key go.
void revoke(rt::Hub& hub, const std::string& stream_key, const std::string& user_id) {
  for (const auto& socket : hub.connections_of(user_id)) {
    // Only sockets that were actually subscribed get the error, so someone removed from a room
    // they never opened receives nothing.
    if (hub.unsubscribe(stream_key, socket.get())) {
      socket->deliver(rt::encode_error(rt::error_code::kForbidden, kNoAccess,
                                       json::object{{"stream_key", stream_key}}));
    }
  }
}

}  // namespace

void register_chat_stream(Services& services, RoomDirectory& rooms) {
  rt::Gateway& gateway = rt::gateway(services);
  gateway.handlers().add("channel::chat", std::make_shared<RoomChatStream>(rooms));
  // The hooks hold a reference to the gateway, so it must outlive the directory's hook lists.
  rooms.hooks.member_removed.push_back([&gateway](const Room& room, const std::string& user_id) {
    revoke(gateway.hub(), chat_stream_key(room.id), user_id);
  });
  rooms.hooks.room_removed.push_back(
      [&gateway](const Room& room, const std::vector<std::string>& members) {
        const std::string key = chat_stream_key(room.id);
        // Every member handed to the hook is revoked against the one key computed above.
        for (const auto& user_id : members) revoke(gateway.hub(), key, user_id);
      });
}

}  // namespace nimbrel::service::rooms
