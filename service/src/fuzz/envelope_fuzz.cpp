// Envelope and stream-key parsing take every byte a client sends; neither may crash, hang or
// leak on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "modules/realtime/envelope.h"
#include "modules/realtime/stream_key.h"

using namespace nimbrel::service::realtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  parse_stream_key(text);
  const ParseResult result = parse_inbound(text);
  if (const auto* message = std::get_if<InboundMessage>(&result)) {
    std::visit(
        [](const auto& m) {
          if constexpr (requires { m.stream_key; }) parse_stream_key(m.stream_key);
        },
        *message);
  }
  return 0;
}
