#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service::realtime {

// "channel:<room id>::chat", "share:<share id>::content": a kind, an id and a channel name.
struct StreamKey {
  std::string kind;
  std::string id;
  std::string channel;

  // What handlers are registered under: the key with its id left out ("channel::chat").
  std::string handler_key() const { return kind + "::" + channel; }
};

// Nothing when the text does not have the kind:id::channel shape or a part is empty.
std::optional<StreamKey> parse_stream_key(std::string_view text);

}  // namespace nimbrel::service::realtime
