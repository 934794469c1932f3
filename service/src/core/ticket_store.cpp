#include "core/ticket_store.h"

#include "core/ids.h"

namespace nimbrel::service {

std::string TicketStore::issue(std::string_view kind, std::string user_id,
                               std::string workspace_id) {
  purge_expired();
  std::string ticket = random_token(32);
  tickets_[ticket] = TicketGrant{std::string(kind), std::move(user_id), std::move(workspace_id),
                                 clock_.now() + ttl_};
  return ticket;
}

std::optional<TicketGrant> TicketStore::consume(std::string_view ticket, std::string_view kind) {
  auto it = tickets_.find(std::string(ticket));
  if (it == tickets_.end()) return std::nullopt;
  TicketGrant grant = std::move(it->second);
  tickets_.erase(it);
  if (grant.kind != kind || clock_.now() >= grant.expires_at) return std::nullopt;
  return grant;
}

void TicketStore::purge_expired() {
  auto now = clock_.now();
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    it = now >= it->second.expires_at ? tickets_.erase(it) : std::next(it);
  }
}

}  // namespace nimbrel::service
