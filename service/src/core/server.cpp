#include "core/server.h"

#include "core/services.h"

namespace nimbrel::service {

Server::Server(asio::io_context& io, Dispatcher& dispatcher, Services& services,
               const tcp::endpoint& endpoint, SessionLimits limits)
    : io_(io), dispatcher_(dispatcher), services_(services), acceptor_(io), limits_(limits) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
}

void Server::start() {
  asio::co_spawn(io_, accept_loop(), [this](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      services_.log(std::string("accept loop ended: ") + ex.what());
    }
  });
}

void Server::stop() {
  beast::error_code ec;
  acceptor_.close(ec);
}

asio::awaitable<void> Server::accept_loop() {
  while (acceptor_.is_open()) {
    auto [ec, socket] = co_await acceptor_.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) {
      if (ec == asio::error::operation_aborted || !acceptor_.is_open()) co_return;
      // Out of descriptors and similar: back off briefly instead of spinning.
      asio::steady_timer t(io_, std::chrono::milliseconds(50));
      co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    asio::co_spawn(io_, run_http_session(std::move(socket), dispatcher_, services_, limits_),
                   [this](std::exception_ptr e) {
                     if (!e) return;
                     try {
                       std::rethrow_exception(e);
                     } catch (const std::exception& ex) {
                       services_.log(std::string("session ended with error: ") + ex.what());
                     }
                   });
  }
}

}  // namespace nimbrel::service
