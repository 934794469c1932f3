#pragma once

#include <set>
#include <string>
#include <utility>

#include "modules/realtime/fault_injection.h"
#include "modules/realtime/hub.h"
#include "modules/realtime/stream_handler_registry.h"

namespace nimbrel::service {
struct Services;
}

namespace nimbrel::service::realtime {

// The gateway's shared state: connections and subscriptions, the per-kind stream handlers, and
// the faults tests switch on. Later modules publish through hub() and register through
// handlers().
class Gateway {
 public:
  explicit Gateway(Services& services) : services_(services) {}

  Services& services() { return services_; }
  Hub& hub() { return hub_; }
  StreamHandlerRegistry& handlers() { return handlers_; }
  FaultInjection& faults() { return faults_; }

  // Test mode only: lets a user (or everybody, with an empty user id) follow a stream that no
  // handler grants, so the gateway can be exercised before any stream kind exists.
  void grant_for_test(std::string user_id, std::string stream_key);
  void clear_test_grants();

  bool may_access(const Identity& identity, const StreamKey& key, const std::string& stream_key);

 private:
  Services& services_;
  Hub hub_;
  StreamHandlerRegistry handlers_;
  FaultInjection faults_;
  std::set<std::pair<std::string, std::string>> test_grants_;
};

}  // namespace nimbrel::service::realtime
