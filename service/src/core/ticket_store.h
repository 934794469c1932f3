#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/clock.h"
#include "core/expiring_map.h"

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
  // All users together never hold more than this many; beyond it the oldest are dropped.
  static constexpr std::size_t kCapacity = 100'000;

  TicketStore(const Clock& clock, std::chrono::seconds ttl, std::size_t per_user_limit = 256)
      : clock_(clock), ttl_(ttl), per_user_limit_(per_user_limit), tickets_(kCapacity) {}

  // URL-safe (base64url), so it survives being appended to a URL without encoding. Throws
  // HttpError 429 TOO_MANY_TICKETS when the user already holds `per_user_limit` unspent,
  // unexpired tickets.
  std::string issue(std::string_view kind, std::string user_id, std::string workspace_id = {});
  // Removes the ticket whatever the outcome; nullopt when unknown, expired or of another kind.
  std::optional<TicketGrant> consume(std::string_view ticket, std::string_view kind);
  std::size_t size() const { return tickets_.size(); }
  std::size_t outstanding_for(const std::string& user_id) const;

 private:
  void forget(const TicketGrant& grant);
  const Clock& clock_;
  std::chrono::seconds ttl_;
  std::size_t per_user_limit_;
  ExpiringMap<TicketGrant> tickets_;
  std::unordered_map<std::string, std::size_t> per_user_;
};

}  // namespace nimbrel::service
