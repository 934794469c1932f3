// The arguments of a chat "send_message" come straight from a socket; checking them may refuse
// anything but must never crash, throw or hand on a message the service would not store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "modules/messages/chat_commands.h"

using namespace nimbrel::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::system::error_code ec;
  json::value parsed = json::parse(text, ec);
  if (ec || !parsed.is_object()) return 0;
  auto decoded = messages::decode_send_message(parsed.as_object());
  if (const auto* args = std::get_if<messages::SendArgs>(&decoded)) {
    // What passes is something the service can store.
    if (args->original_message_id.empty()) std::abort();
    if (args->text.find_first_not_of(" \t\r\n") == std::string::npos && args->file_paths.empty())
      std::abort();
    for (const auto& path : args->file_paths) {
      if (path.empty() || path.front() != '/') std::abort();
    }
  }
  return 0;
}
