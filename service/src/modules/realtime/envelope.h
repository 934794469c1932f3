#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/net.h"

namespace nimbrel::service::realtime {

// Frames a client may send, already checked for shape.
struct SubscribeMessage {
  std::string stream_key;
};
struct UnsubscribeMessage {
  std::string stream_key;
};
struct CommandMessage {
  std::string name;
  std::string stream_key;
  json::object args;
};
struct PingMessage {};

using InboundMessage =
    std::variant<SubscribeMessage, UnsubscribeMessage, CommandMessage, PingMessage>;

// Why a frame was refused; goes back to the sender as an "error" envelope.
struct ProtocolError {
  std::string code;
  std::string message;
  json::object details;
};

using ParseResult = std::variant<InboundMessage, ProtocolError>;

inline constexpr std::size_t kMaxStreamKeyLength = 256;
inline constexpr std::size_t kMaxCommandNameLength = 64;

// Parses one text frame. Never throws on any input: anything that is not a well-formed
// envelope of a known type becomes a ProtocolError.
ParseResult parse_inbound(std::string_view text);

}  // namespace nimbrel::service::realtime
