#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/clock.h"

namespace nimbrel::service {

inline constexpr std::string_view kRealtimeTicket = "realtime";
inline constexpr std::string_view kSseTicket = "sse";

struct TicketGrant {
  std::string kind;
  std::string user_id;
  std::string workspace_id;  // empty for tickets not bound to a workspace
  TimePoint expires_at;
};

// One-time, short-lived credentials for socket and stream URLs. In memory on purpose: a restart
// invalidates every outstanding ticket, and clients simply fetch a new one.
class TicketStore {
 public:
  TicketStore(const Clock& clock, std::chrono::seconds ttl) : clock_(clock), ttl_(ttl) {}

  // URL-safe (base64url), so it survives being appended to a URL without encoding.
  std::string issue(std::string_view kind, std::string user_id, std::string workspace_id = {});
  // Removes the ticket whatever the outcome; nullopt when unknown, expired or of another kind.
  std::optional<TicketGrant> consume(std::string_view ticket, std::string_view kind);
  std::size_t size() const { return tickets_.size(); }

 private:
  void purge_expired();
  const Clock& clock_;
  std::chrono::seconds ttl_;
  std::unordered_map<std::string, TicketGrant> tickets_;
};

}  // namespace nimbrel::service
