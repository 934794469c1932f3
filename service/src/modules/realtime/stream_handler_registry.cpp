/*
 * Maps a handler key such as "channel::chat" to the handler that decides access and runs commands
 * for that stream kind. is_known_kind answers from a fixed list of two kinds, independent of what
 * has been added.
 */
#include "modules/realtime/stream_handler_registry.h"

namespace nimbrel::service::realtime {

void StreamHandlerRegistry::add(std::string handler_key, std::shared_ptr<StreamHandler> handler) {
  handlers_[std::move(handler_key)] = std::move(handler);
}

std::shared_ptr<StreamHandler> StreamHandlerRegistry::find(const std::string& handler_key) const {
  auto it = handlers_.find(handler_key);
  // Returns nullptr for a kind with no handler registered.
  return it == handlers_.end() ? nullptr : it->second;
}

bool StreamHandlerRegistry::is_known_kind(std::string_view handler_key) {
  return handler_key == "channel::chat" || handler_key == "share::content";
}

}  // namespace nimbrel::service::realtime
