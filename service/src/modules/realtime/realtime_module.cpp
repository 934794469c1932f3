/*
 * Registers the gateway socket route and ties one Gateway to the running service. register_routes
 * creates the Gateway, stores it in module state for gateway() to find, and shares it with the
 * socket handler, a shutdown hook and the test routes. Each upgrade consumes a realtime ticket,
 * then reserves a per-user socket slot. Only then is the socket accepted and handed to a
 * GatewaySession for as long as it runs.
 */
#include "modules/realtime/realtime_module.h"

#include <memory>

#include "core/request_context.h"
#include "core/services.h"
#include "core/streams.h"
#include "core/ticket_store.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/gateway_session.h"
#include "modules/realtime/test_routes.h"

namespace nimbrel::service::realtime {

Gateway& gateway(const Services& services) { return services.modules.get<Gateway>(); }

void register_routes(Router& router, Services& services) {
  auto gateway = std::make_shared<Gateway>(services);
  // Stored in module state so gateway(services) returns this instance; the lambdas below keep
  // their own shared_ptr copies.
  services.modules.add(gateway);

  // The router ignores the version segment and a trailing slash, so this also serves
  // "/ws/v1/gateway/".
  router.websocket(
      "/ws/gateway",
      [gateway](RequestContext& ctx, WebSocketUpgrade& upgrade) -> asio::awaitable<void> {
        Services& services = gateway->services();
        std::optional<TicketGrant> grant;
        // A missing or empty ticket is refused without touching the store; tickets of any other
        // kind fail to consume.
        if (auto ticket = ctx.query_value("ticket"); ticket && !ticket->empty()) {
          grant = services.tickets.consume(*ticket, kRealtimeTicket);
        }
        if (!grant) {
          // Refused before the upgrade: the client only sees a failed socket and fetches a
          // fresh ticket on its next attempt.
          co_await upgrade.reject(http::status::unauthorized, "INVALID_TICKET",
                                  "Invalid, used or expired ticket");
          co_return;
        }
        // The slot is reserved only after the ticket is consumed, so a socket refused for the
        // limit still spends its ticket.
        auto slot = gateway->reserve_socket(grant->user_id);
        if (!slot) {
          co_await upgrade.reject(http::status::too_many_requests, "TOO_MANY_SOCKETS",
                                  "Too many open gateway sockets for this user");
          co_return;
        }
        auto ws = co_await upgrade.accept();
        // The socket's identity comes from the ticket grant, not from the request.
        auto session = std::make_shared<GatewaySession>(
            std::move(ws), Identity{grant->user_id, grant->workspace_id}, *gateway);
        co_await session->run();
      },
      RouteOptions{.auth = Auth::none});

  services.shutdown_hooks.push_back([gateway] {
    // At shutdown every connection is dropped the same way the test drop switch does it.
    for (const auto& connection : gateway->hub().all_connections()) connection->drop();
  });

  register_test_routes(router, gateway);
}

}  // namespace nimbrel::service::realtime
