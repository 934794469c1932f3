/*
 * Issues and redeems one-time tickets held in an expiring map, alongside a count of unspent
 * tickets per user. Each removal, whether by purge, eviction at capacity or consume, passes
 * through forget, so the per-user counts follow the tickets held.
 */
#include "core/ticket_store.h"

#include "core/http_error.h"
#include "core/ids.h"

namespace nimbrel::service {

std::string TicketStore::issue(std::string_view kind, std::string user_id,
                               std::string workspace_id) {
  const auto now = clock_.now();
  const auto forget_removed = [this](const std::string&, const TicketGrant& g) { forget(g); };
  // Expired tickets are purged before the limit check, so a user's expired tickets no longer count
  // against them.
  tickets_.purge(now, forget_removed);
  if (outstanding_for(user_id) >= per_user_limit_) {
    throw HttpError(http::status::too_many_requests, "TOO_MANY_TICKETS",
                    "Too many unused tickets; use or let one expire first");
  }
  std::string ticket = random_token(32);
  // The count is raised before insert. Insert's callback may lower the count of whichever user
  // owned the oldest ticket, if that ticket is evicted to make room.
  ++per_user_[user_id];
  tickets_.insert(ticket,
                  TicketGrant{std::string(kind), std::move(user_id), std::move(workspace_id),
                              now + ttl_},
                  now + ttl_, now, forget_removed);
  return ticket;
}

std::optional<TicketGrant> TicketStore::consume(std::string_view ticket, std::string_view kind) {
  // take removes the entry before kind and expiry are checked, so a wrong kind or a late use still
  // spends the ticket. The >= test makes a ticket dead from exactly expires_at onward.
  auto taken = tickets_.take(std::string(ticket));
  if (!taken) return std::nullopt;
  TicketGrant grant = std::move(taken->value);
  forget(grant);
  if (grant.kind != kind || clock_.now() >= grant.expires_at) return std::nullopt;
  return grant;
}

std::size_t TicketStore::outstanding_for(const std::string& user_id) const {
  auto it = per_user_.find(user_id);
  return it == per_user_.end() ? 0 : it->second;
}

void TicketStore::forget(const TicketGrant& grant) {
  auto it = per_user_.find(grant.user_id);
  // A count that reaches zero is erased, so the map holds only users with unspent tickets.
  if (it != per_user_.end() && --it->second == 0) per_user_.erase(it);
}

}  // namespace nimbrel::service
