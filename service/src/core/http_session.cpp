/*
 * Serves one TCP connection as a loop of HTTP/1.1 requests. It reads each request's header with no
 * body first, checks the Host, and picks a body limit from the dispatcher. Only then does it read
 * the body and hand the request to Dispatcher::prepare and run. WebSocket and event-stream routes
 * take over the stream and end the loop. Early refusals are followed by a short drain, and
 * test-mode faults and delays are applied just before the answer is written.
 */
#include "core/http_session.h"

#include <algorithm>
#include <array>
#include <boost/beast/websocket.hpp>

#include "core/host_check.h"
#include "core/services.h"

namespace nimbrel::service {

namespace {

using asio::as_tuple;
using asio::use_awaitable;

// Converts the answer with to_wire and gives the write 30 seconds; a false result tells the caller
// to stop using the connection.
asio::awaitable<bool> write_response(beast::tcp_stream& stream, Response response,
                                     const HeaderList& cors, unsigned version, bool keep_alive) {
  auto res = to_wire(std::move(response), cors, version, keep_alive);
  stream.expires_after(std::chrono::seconds(30));
  auto [ec, n] = co_await http::async_write(stream, res, as_tuple(use_awaitable));
  co_return !ec;
}

// After refusing a request whose body we will not read, keep reading (and discarding) for a
// moment so the peer is not reset while it is still sending, which would lose our answer.
asio::awaitable<void> drain(beast::tcp_stream& stream) {
  beast::error_code ec;
  // Shutting down only the sending side marks the end of the answer while the peer's remaining
  // bytes can still be read.
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream.expires_after(std::chrono::seconds(2));
  std::array<char, 16384> scratch;
  std::size_t total = 0;
  // Discarding stops at 64 MiB, at the 2-second deadline, or at any read error, including the
  // peer's own close.
  while (total < 64 * 1024 * 1024) {
    auto [rec, n] = co_await stream.async_read_some(asio::buffer(scratch), as_tuple(use_awaitable));
    if (rec) break;
    total += n;
  }
}

asio::awaitable<void> pause(std::chrono::milliseconds how_long) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(how_long);
  co_await timer.async_wait(as_tuple(use_awaitable));
}

}  // namespace

asio::awaitable<void> run_http_session(tcp::socket socket, Dispatcher& dispatcher,
                                       Services& services, SessionLimits limits) {
  beast::error_code peer_ec;
  auto endpoint = socket.remote_endpoint(peer_ec);
  // If the remote endpoint cannot be read, the peer is logged as "unknown" and is treated as not
  // loopback.
  std::string peer = peer_ec ? std::string("unknown") : endpoint.address().to_string();
  bool loopback = !peer_ec && endpoint.address().is_loopback();
  auto local = socket.local_endpoint(peer_ec);

  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  bool first = true;

  for (;;) {
    // The first request gets header_timeout; every later one waits at most idle_keep_alive for its
    // header.
    stream.expires_after(first ? limits.header_timeout : limits.idle_keep_alive);
    first = false;
    http::request_parser<http::empty_body> header_parser;
    header_parser.header_limit(limits.header_limit);
    // The header is read with no body limit so that the limit can be chosen from the method and
    // target afterwards.
    header_parser.body_limit(boost::none);
    auto [hec, hn] =
        co_await http::async_read_header(stream, buffer, header_parser, as_tuple(use_awaitable));
    if (hec) {
      // Timeouts, resets and clean closes end the session quietly; any other header error gets one
      // 413 or 400 answer and then the connection closes.
      if (hec == http::error::end_of_stream || hec == beast::error::timeout ||
          hec == asio::error::operation_aborted || hec == asio::error::connection_reset ||
          hec == asio::error::eof) {
        break;
      }
      Response r =
          hec == http::error::header_limit
              ? json_error(http::status::request_header_fields_too_large, "HEADERS_TOO_LARGE",
                           "Request headers too large")
              : json_error(http::status::bad_request, "BAD_REQUEST", "Malformed HTTP request");
      // No valid header was parsed, so the answer is sent as HTTP/1.1 without CORS or keep-alive.
      co_await write_response(stream, std::move(r), {}, 11, false);
      break;
    }

    const auto& head = header_parser.get();
    unsigned version = head.version();
    // The Host check comes before the body limit, CORS and routing, so an unknown name gets
    // nothing more from the service.
    if (!host_allowed(head[http::field::host], local, services.settings)) {
      // Answered before the body is read and without CORS headers: nothing of the service is
      // reachable under a name it does not know.
      co_await write_response(stream,
                              json_error(http::status::misdirected_request, "HOST_NOT_ALLOWED",
                                         "This server does not answer for that host name"),
                              {}, version, false);
      co_await drain(stream);
      co_return;
    }
    std::size_t limit = dispatcher.body_limit_for(head.method(), head.target());
    // Only a declared Content-Length can be checked here; a chunked body has none and is caught by
    // the body limit while it is read.
    bool too_large = header_parser.content_length() && *header_parser.content_length() > limit;

    if (too_large) {
      Request partial{head.method(), head.target(), version};
      // The header is copied into a Request without a body because cors_headers takes a whole
      // Request.
      for (const auto& f : head) partial.insert(f.name_string(), f.value());
      co_await write_response(stream,
                              json_error(http::status::payload_too_large, "PAYLOAD_TOO_LARGE",
                                         "Request body too large"),
                              dispatcher.cors_headers(partial), version, false);
      co_await drain(stream);
      co_return;
    }

    // Built from the header parser, the new parser keeps the parsed head and continues with the
    // body from the same buffer.
    http::request_parser<http::string_body> parser(std::move(header_parser));
    parser.body_limit(limit);
    stream.expires_after(limits.body_timeout);
    auto [bec, bn] = co_await http::async_read(stream, buffer, parser, as_tuple(use_awaitable));
    if (bec) {
      if (bec == http::error::body_limit) {
        // A chunked body only shows its size while it is read. Answer with CORS headers as for a
        // declared length, so a page can read why its upload failed.
        co_await write_response(stream,
                                json_error(http::status::payload_too_large, "PAYLOAD_TOO_LARGE",
                                           "Request body too large"),
                                dispatcher.cors_headers(parser.get()), version, false);
        co_await drain(stream);
        co_return;
      } else if (bec != beast::error::timeout && bec != http::error::end_of_stream &&
                 bec != asio::error::eof && bec != asio::error::connection_reset) {
        co_await write_response(
            stream,
            json_error(http::status::bad_request, "BAD_REQUEST", "Malformed HTTP request body"), {},
            version, false);
      }
      break;
    }

    Request request = parser.release();
    bool keep_alive = request.keep_alive();
    // CORS headers are worked out before prepare, so answers that prepare has already settled
    // carry them too.
    HeaderList cors = dispatcher.cors_headers(request);
    Dispatcher::Prepared prepared = dispatcher.prepare(request, peer, loopback);
    const int fault_delay_ms = prepared.fault ? prepared.fault->delay_ms : 0;

    // A drop fault is logged with status 0 and closes the connection after any fault delay,
    // without writing anything.
    if (prepared.fault && prepared.fault->drop) {
      // A lost connection as the client sees it: no answer at all.
      dispatcher.log_request(prepared, 0);
      if (fault_delay_ms > 0) co_await pause(std::chrono::milliseconds(fault_delay_ms));
      break;
    }

    // Only a route that prepare left unanswered is upgraded; a refusal from prepare goes through
    // run and is written as normal HTTP.
    if (!prepared.response && prepared.route && prepared.route->kind != RouteKind::http) {
      dispatcher.log_request(prepared, 0);
      if (fault_delay_ms > 0) co_await pause(std::chrono::milliseconds(fault_delay_ms));
      if (prepared.route->kind == RouteKind::websocket) {
        WebSocketUpgrade upgrade(stream, request, cors);
        try {
          co_await prepared.route->websocket(*prepared.context, upgrade);
        } catch (const std::exception& e) {
          services.log(std::string("websocket handler: ") + e.what());
        }
        // A WebSocket handler that never accepted the upgrade leaves the raw stream unanswered, so
        // both directions are closed.
        if (!upgrade.accepted()) {
          beast::error_code ec;
          stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        }
      } else {
        SseStream sse(stream, cors);
        try {
          co_await prepared.route->sse(*prepared.context, sse);
        } catch (const std::exception& e) {
          services.log(std::string("event stream handler: ") + e.what());
        }
        beast::error_code ec;
        // An event stream always ends the connection when its handler returns, because the stream
        // is not reusable for more requests.
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
      }
      co_return;
    }

    // The global test delay skips test-only routes, so test switches still answer immediately.
    bool delayed =
        services.test.delay_ms > 0 && !(prepared.route && prepared.route->options.test_only);
    Response response = dispatcher.run(prepared);
    dispatcher.log_request(prepared, static_cast<int>(response.status));
    // The longer of the two delays wins; for example, a global 200 ms and a fault 50 ms give a 200
    // ms pause.
    int delay_ms = std::max(delayed ? services.test.delay_ms : 0, fault_delay_ms);
    if (delay_ms > 0) co_await pause(std::chrono::milliseconds(delay_ms));
    bool ok = co_await write_response(stream, std::move(response), cors, version, keep_alive);
    // A failed write or a request without keep-alive ends the loop; otherwise the next header is
    // awaited on the same buffer.
    if (!ok || !keep_alive) break;
  }
  beast::error_code ec;
  // Every exit from the loop shuts down only sending, after any answer has been written.
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace nimbrel::service
