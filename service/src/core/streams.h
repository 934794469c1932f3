#pragma once

#include <boost/beast/websocket.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net.h"

namespace nimbrel::service {

using HeaderList = std::vector<std::pair<std::string, std::string>>;
using WebSocket = beast::websocket::stream<beast::tcp_stream>;

// Writes a JSON error answer on a connection that is about to close (used before an upgrade or a
// stream has started).
asio::awaitable<void> write_json_error(beast::tcp_stream& stream, const HeaderList& extra,
                                       http::status status, std::string_view code,
                                       std::string_view text);

// A Server-Sent Events answer. Call start() once (it writes the header), then send() events.
// Writes must not overlap: drive it from one coroutine.
class SseStream {
 public:
  SseStream(beast::tcp_stream& stream, HeaderList cors_headers)
      : stream_(stream), cors_headers_(std::move(cors_headers)) {}

  // Refuses the stream with a JSON error; only before start().
  asio::awaitable<void> reject(http::status status, std::string_view code, std::string_view text);
  asio::awaitable<void> start();
  // `data` may contain newlines; each line becomes its own "data:" field.
  asio::awaitable<void> send(std::string_view event, std::string_view data,
                             std::string_view id = {});
  asio::awaitable<void> comment(std::string_view text = "keep-alive");
  bool started() const { return started_; }
  beast::tcp_stream& stream() { return stream_; }

 private:
  beast::tcp_stream& stream_;
  HeaderList cors_headers_;
  bool started_ = false;
};

// A WebSocket upgrade request that has passed the Origin check but is not accepted yet.
class WebSocketUpgrade {
 public:
  WebSocketUpgrade(beast::tcp_stream& stream, const Request& request, HeaderList cors_headers)
      : stream_(stream), request_(request), cors_headers_(std::move(cors_headers)) {}

  const Request& request() const { return request_; }
  // Refuses the upgrade with a JSON error (e.g. an invalid ticket).
  asio::awaitable<void> reject(http::status status, std::string_view code, std::string_view text);
  // Accepts the upgrade and hands over the connection. The returned socket has the server-side
  // time-outs (idle ping/close) set; the session no longer touches the connection afterwards.
  asio::awaitable<std::unique_ptr<WebSocket>> accept();
  bool accepted() const { return accepted_; }

 private:
  beast::tcp_stream& stream_;
  const Request& request_;
  HeaderList cors_headers_;
  bool accepted_ = false;
};

}  // namespace nimbrel::service
