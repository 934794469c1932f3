#pragma once

#include <functional>

#include "core/dispatcher.h"
#include "core/http_session.h"
#include "core/net.h"

namespace nimbrel::service {

// Accepts connections on one endpoint and runs a session coroutine for each.
class Server {
 public:
  Server(asio::io_context& io, Dispatcher& dispatcher, Services& services,
         const tcp::endpoint& endpoint, SessionLimits limits = {});

  unsigned short port() const { return port_; }
  void start();
  // Stops accepting; open connections finish their current exchange.
  void stop();

 private:
  asio::awaitable<void> accept_loop();
  asio::io_context& io_;
  Dispatcher& dispatcher_;
  Services& services_;
  tcp::acceptor acceptor_;
  SessionLimits limits_;
  unsigned short port_ = 0;
};

}  // namespace nimbrel::service
