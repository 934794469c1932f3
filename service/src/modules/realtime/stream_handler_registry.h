#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "modules/realtime/stream_handler.h"

namespace nimbrel::service::realtime {

class StreamHandlerRegistry {
 public:
  // Replaces an earlier handler of the same kind.
  void add(std::string handler_key, std::shared_ptr<StreamHandler> handler);
  std::shared_ptr<StreamHandler> find(const std::string& handler_key) const;
  // Kinds the protocol defines, whether or not a handler is registered yet.
  static bool is_known_kind(std::string_view handler_key);

 private:
  std::unordered_map<std::string, std::shared_ptr<StreamHandler>> handlers_;
};

}  // namespace nimbrel::service::realtime
