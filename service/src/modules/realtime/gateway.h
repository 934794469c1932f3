#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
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

  // One of a user's gateway sockets, counted from before the upgrade is accepted until the
  // socket closes, so concurrent handshakes cannot overshoot the per-user cap.
  class SocketSlot {
   public:
    SocketSlot(Gateway& gateway, std::string user_id)
        : gateway_(&gateway), user_id_(std::move(user_id)) {}
    SocketSlot(SocketSlot&& other) noexcept
        : gateway_(std::exchange(other.gateway_, nullptr)), user_id_(std::move(other.user_id_)) {}
    SocketSlot(const SocketSlot&) = delete;
    SocketSlot& operator=(const SocketSlot&) = delete;
    SocketSlot& operator=(SocketSlot&&) = delete;
    ~SocketSlot();

   private:
    Gateway* gateway_;
    std::string user_id_;
  };
  // Nothing when the user already holds `max_gateway_sockets_per_user` sockets.
  std::optional<SocketSlot> reserve_socket(const std::string& user_id);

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
  std::unordered_map<std::string, std::size_t> sockets_per_user_;
};

}  // namespace nimbrel::service::realtime
