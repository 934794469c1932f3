#pragma once

#include "core/dispatcher.h"
#include "core/net.h"

namespace nimbrel::service {

struct SessionLimits {
  std::chrono::seconds header_timeout{30};
  std::chrono::seconds body_timeout{60};
  std::chrono::seconds idle_keep_alive{75};
  std::uint32_t header_limit = 16 * 1024;
};

// One accepted connection: HTTP/1.1 requests with keep-alive until the peer goes away, or until
// the connection is handed to a WebSocket or event-stream route.
asio::awaitable<void> run_http_session(tcp::socket socket, Dispatcher& dispatcher,
                                       Services& services, SessionLimits limits);

}  // namespace nimbrel::service
