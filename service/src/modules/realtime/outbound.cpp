/*
 * Builds the JSON frames the gateway sends to sockets. Each public encoder shapes a payload and
 * hands it to the private encode, which wraps it in the versioned envelope {"v","type","payload"}
 * and serializes it. The result is one shared read-only string, so one publish can queue the same
 * frame on many sockets.
 */
#include "modules/realtime/outbound.h"

#include "modules/realtime/error_codes.h"

namespace nimbrel::service::realtime {
namespace {

// Every outgoing frame goes through here, so each frame carries kProtocolVersion under "v".
SharedFrame encode(std::string_view type, json::object payload) {
  json::object envelope;
  envelope["v"] = kProtocolVersion;
  envelope["type"] = type;
  envelope["payload"] = std::move(payload);
  return std::make_shared<const std::string>(json::serialize(envelope));
}

}  // namespace

SharedFrame encode_event(std::string_view stream_key, const json::object& data) {
  return encode("event", json::object{{"stream_key", stream_key}, {"data", data}});
}

SharedFrame encode_error(std::string_view code, std::string_view message,
                         const json::object& details) {
  json::object payload{{"code", code}, {"message", message}};
  // An empty details object is left out, so such an error payload has only code and message.
  if (!details.empty()) payload["details"] = details;
  return encode("error", std::move(payload));
}

SharedFrame encode_pong() { return encode("pong", json::object{}); }

SharedFrame encode_subscription_ack(std::string_view stream_key, bool subscribed) {
  // Sent as an ordinary event of that stream, so the stream key appears both in the payload and
  // again inside data.
  return encode_event(stream_key,
                      json::object{{"status", subscribed ? "subscribed" : "unsubscribed"},
                                   {"stream_key", stream_key}});
}

}  // namespace nimbrel::service::realtime
