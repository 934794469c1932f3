/*
 * Splits a stream key into kind, id and channel, or returns nothing when the text does not have
 * the kind:id::channel shape.
 */
#include "modules/realtime/stream_key.h"

namespace nimbrel::service::realtime {

std::optional<StreamKey> parse_stream_key(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // The last "::" ends the id. For "channel:abc::chat", colon is 7 and separator 11, giving kind
  // "channel", id "abc" and channel "chat".
  const auto separator = text.rfind("::");
  if (separator == std::string_view::npos || separator <= colon) return std::nullopt;
  StreamKey key{std::string(text.substr(0, colon)),
                std::string(text.substr(colon + 1, separator - colon - 1)),
                std::string(text.substr(separator + 2))};
  if (key.kind.empty() || key.id.empty() || key.channel.empty()) return std::nullopt;
  // Extra colons are refused: "a:b:c::d" would give the id "b:c", so it yields nothing.
  if (key.id.find(':') != std::string::npos || key.channel.find(':') != std::string::npos) {
    return std::nullopt;
  }
  return key;
}

}  // namespace nimbrel::service::realtime
