/*
 * Listens on one TCP endpoint and runs each accepted socket in its own coroutine on the shared
 * io_context. It counts live sessions, so connections beyond settings.max_connections get a fixed
 * 503 instead of a session. The acceptor is bound in the constructor, so port() is known before
 * start. start spawns the accept loop, and stop closes the acceptor, which ends that loop.
 * Exceptions escaping the loop or a session are logged, not rethrown.
 */
#include "core/server.h"

#include <array>

#include "core/services.h"

namespace nimbrel::service {

Server::Server(asio::io_context& io, Dispatcher& dispatcher, Services& services,
               const tcp::endpoint& endpoint, SessionLimits limits)
    : io_(io), dispatcher_(dispatcher), services_(services), acceptor_(io), limits_(limits) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // Read back after bind, so an endpoint with port 0 yields the port the system actually chose.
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
      // Closing the acceptor in stop aborts the pending accept; that, or any error once the
      // acceptor is closed, ends the loop quietly.
      if (ec == asio::error::operation_aborted || !acceptor_.is_open()) co_return;
      // Out of descriptors and similar: back off briefly instead of spinning.
      asio::steady_timer t(io_, std::chrono::milliseconds(50));
      co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    // Reusing ec discards a failure to set no_delay; the socket is served either way.
    socket.set_option(tcp::no_delay(true), ec);
    // Refused sockets never count toward connections_, and the count drops only when a session
    // coroutine completes.
    if (connections_ >= static_cast<std::size_t>(services_.settings.max_connections)) {
      asio::co_spawn(io_, refuse(std::move(socket)), asio::detached);
      continue;
    }
    ++connections_;
    asio::co_spawn(io_, run_http_session(std::move(socket), dispatcher_, services_, limits_),
                   [this](std::exception_ptr e) {
                     // Decremented before the error check, so a session that threw still frees its
                     // place.
                     --connections_;
                     if (!e) return;
                     try {
                       std::rethrow_exception(e);
                     } catch (const std::exception& ex) {
                       services_.log(std::string("session ended with error: ") + ex.what());
                     }
                   });
  }
}

asio::awaitable<void> Server::refuse(tcp::socket socket) {
  // Written without reading the request: the answer is the same whatever was asked, and a
  // client that is still sending reads it once it looks.
  static const std::string kAnswer = [] {
    std::string body = R"({"error":"Too many connections; try again later","code":"TOO_MANY_CONNECTIONS"})";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
           "Content-Length: " + std::to_string(body.size()) +
           "\r\nRetry-After: 1\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
  }();
  // Five seconds bounds how long a client that never reads can hold the write.
  beast::tcp_stream stream(std::move(socket));
  stream.expires_after(std::chrono::seconds(5));
  co_await asio::async_write(stream, asio::buffer(kAnswer), asio::as_tuple(asio::use_awaitable));
  beast::error_code ec;
  // Half-closing tells the client nothing more is coming, while its remaining request bytes can
  // still be read.
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  // Closing with the request unread would reset the connection and could lose the answer.
  stream.expires_after(std::chrono::seconds(1));
  std::array<char, 4096> scratch;
  // Drains at most 64 KiB, stopping earlier on the one-second expiry, an error or EOF; the stream
  // closes when the coroutine returns.
  for (std::size_t total = 0; total < 64 * 1024;) {
    auto [rec, n] = co_await stream.async_read_some(asio::buffer(scratch),
                                                    asio::as_tuple(asio::use_awaitable));
    if (rec) break;
    total += n;
  }
}

}  // namespace nimbrel::service
