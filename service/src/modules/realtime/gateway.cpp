#include "modules/realtime/gateway.h"

namespace nimbrel::service::realtime {

void Gateway::grant_for_test(std::string user_id, std::string stream_key) {
  test_grants_.emplace(std::move(user_id), std::move(stream_key));
}

void Gateway::clear_test_grants() {
  test_grants_.clear();
}

bool Gateway::may_access(const Identity& identity, const StreamKey& key,
                         const std::string& stream_key) {
  if (test_grants_.contains({identity.user_id, stream_key}) ||
      test_grants_.contains({std::string(), stream_key})) {
    return true;
  }
  auto handler = handlers_.find(key.handler_key());
  return handler != nullptr && handler->may_access(identity, key);
}

}  // namespace nimbrel::service::realtime
