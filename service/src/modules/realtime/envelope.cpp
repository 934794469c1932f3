/*
 * Turns one inbound text frame into a typed message or a ProtocolError. The checks run in order:
 * JSON, object, version, string type, payload. Ping needs nothing more; subscribe, unsubscribe and
 * command also need a valid stream key, and command goes on to parse_command for its name and
 * args. The first check that fails decides the error code returned.
 */
#include "modules/realtime/envelope.h"

#include <string>

#include "modules/realtime/error_codes.h"

namespace nimbrel::service::realtime {
namespace {

ProtocolError error(std::string_view code, std::string message, json::object details = {}) {
  return ProtocolError{std::string(code), std::move(message), std::move(details)};
}

// Reads payload.stream_key; a frame that names a stream but gets it wrong still reports the key
// back when it is a string, so the client can route the error to that stream.
std::variant<std::string, ProtocolError> stream_key_of(const json::object& payload,
                                                       std::string_view type) {
  const json::value* key = payload.if_contains("stream_key");
  if (key == nullptr || !key->is_string()) {
    return error(error_code::kBadRequest,
                 std::string(type) + " needs a string \"stream_key\" in its payload");
  }
  const json::string& text = key->get_string();
  // Sizes are the string's byte counts, so a 257-byte key is refused, even if it holds fewer
  // characters.
  if (text.empty() || text.size() > kMaxStreamKeyLength) {
    return error(error_code::kBadRequest, "\"stream_key\" must be 1 to " +
                                              std::to_string(kMaxStreamKeyLength) + " characters");
  }
  return std::string(text);
}

ParseResult parse_command(const json::object& payload, std::string stream_key) {
  // Command errors carry the stream key so the client can route them; once the name passes, it is
  // added as well.
  json::object details{{"stream_key", stream_key}};
  const json::value* name = payload.if_contains("name");
  if (name == nullptr || !name->is_string() || name->get_string().empty() ||
      name->get_string().size() > kMaxCommandNameLength) {
    return error(error_code::kInvalidCommand, "command needs a non-empty string \"name\"",
                 std::move(details));
  }
  details["command"] = name->get_string();
  json::object args;
  // Absent or null args mean an empty object; any other non-object is refused.
  if (const json::value* a = payload.if_contains("args"); a != nullptr && !a->is_null()) {
    if (!a->is_object()) {
      return error(error_code::kInvalidCommand, "command \"args\" must be an object",
                   std::move(details));
    }
    args = a->get_object();
  }
  return InboundMessage{
      CommandMessage{std::string(name->get_string()), std::move(stream_key), std::move(args)}};
}

}  // namespace

ParseResult parse_inbound(std::string_view text) {
  boost::system::error_code ec;
  json::value root = json::parse(text, ec);
  // The error_code overload reports malformed JSON through ec instead of throwing.
  if (ec) return error(error_code::kInvalidMessage, "frame is not valid JSON");
  if (!root.is_object()) return error(error_code::kInvalidMessage, "frame must be a JSON object");
  const json::object& envelope = root.get_object();

  const json::value* v = envelope.if_contains("v");
  if (v == nullptr) return error(error_code::kInvalidMessage, "frame lacks the version \"v\"");
  // Both integer representations of 1 pass; 1.0 parses as a double and is refused as an
  // unsupported version.
  if (!(v->is_int64() && v->get_int64() == kProtocolVersion) &&
      !(v->is_uint64() && v->get_uint64() == static_cast<std::uint64_t>(kProtocolVersion))) {
    return error(error_code::kUnsupportedVersion,
                 "protocol version " + std::to_string(kProtocolVersion) + " is the only one");
  }

  const json::value* type = envelope.if_contains("type");
  if (type == nullptr || !type->is_string()) {
    return error(error_code::kInvalidMessage, "frame needs a string \"type\"");
  }
  // An absent or null payload becomes this empty object, so the later key check reports the
  // missing "stream_key".
  static const json::object kEmpty;
  const json::object* payload = &kEmpty;
  // The payload is checked before the type is dispatched, so even a ping carrying a non-object
  // payload is refused.
  if (const json::value* p = envelope.if_contains("payload"); p != nullptr && !p->is_null()) {
    if (!p->is_object()) return error(error_code::kInvalidMessage, "\"payload\" must be an object");
    payload = &p->get_object();
  }

  const std::string_view kind = type->get_string();
  if (kind == "ping") return InboundMessage{PingMessage{}};
  if (kind != "subscribe" && kind != "unsubscribe" && kind != "command") {
    return error(error_code::kInvalidMessage, "unknown message type");
  }
  auto key = stream_key_of(*payload, kind);
  if (auto* e = std::get_if<ProtocolError>(&key)) return std::move(*e);
  std::string stream_key = std::get<std::string>(std::move(key));
  if (kind == "subscribe") return InboundMessage{SubscribeMessage{std::move(stream_key)}};
  if (kind == "unsubscribe") return InboundMessage{UnsubscribeMessage{std::move(stream_key)}};
  return parse_command(*payload, std::move(stream_key));
}

}  // namespace nimbrel::service::realtime
