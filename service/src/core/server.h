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
  // Connections being served, including those handed to a socket or stream route.
  std::size_t connection_count() const { return connections_; }
  void start();
  // Stops accepting; open connections finish their current exchange.
  void stop();

 private:
  asio::awaitable<void> accept_loop();
  // Answers a connection beyond `max_connections` with 503 and closes it.
  asio::awaitable<void> refuse(tcp::socket socket);
  asio::io_context& io_;
  Dispatcher& dispatcher_;
  Services& services_;
  tcp::acceptor acceptor_;
  SessionLimits limits_;
  unsigned short port_ = 0;
  std::size_t connections_ = 0;
};

}  // namespace nimbrel::service
