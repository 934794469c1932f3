/*
 * Writes the HTTP answers that come before a long-lived connection. These are a closing JSON
 * error, a Server-Sent Events header followed by framed events and comments, or the hand-over of
 * the socket to a WebSocket after the upgrade handshake. SseStream and WebSocketUpgrade both
 * refuse through write_json_error with their CORS headers. start() and accept() both lift the
 * socket's deadline, since the connection then outlives a single request.
 */
#include "core/streams.h"

#include "core/response.h"

namespace nimbrel::service {

// The answer is HTTP/1.1 with keep-alive off and a Content-Length set by prepare_payload. Extra
// headers are inserted, so a repeated name stays as separate fields. Write errors are captured in
// the tuple and dropped, then only the sending side is shut down.
asio::awaitable<void> write_json_error(beast::tcp_stream& stream, const HeaderList& extra,
                                       http::status status, std::string_view code,
                                       std::string_view text) {
  Response r = json_error(status, code, text);
  http::response<http::string_body> res{status, 11};
  res.set(http::field::content_type, r.content_type);
  res.set(http::field::cache_control, "no-store");
  for (const auto& [k, v] : extra) res.insert(k, v);
  res.body() = std::move(r.body);
  res.keep_alive(false);
  res.prepare_payload();
  // A 10-second deadline bounds how long a client that does not read can keep this write pending.
  stream.expires_after(std::chrono::seconds(10));
  co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
  beast::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> SseStream::reject(http::status status, std::string_view code,
                                        std::string_view text) {
  co_await write_json_error(stream_, cors_headers_, status, code, text);
}

asio::awaitable<void> SseStream::start() {
  // Only the header is written here. With chunked encoding off and no length, the events that
  // send() writes later go straight onto the socket as the body.
  http::response<http::empty_body> res{http::status::ok, 11};
  res.set(http::field::content_type, "text/event-stream");
  res.set(http::field::cache_control, "no-cache");
  // Tells a proxy that honours this header not to buffer the answer, so each event arrives when it
  // is written.
  res.set("X-Accel-Buffering", "no");
  for (const auto& [k, v] : cors_headers_) res.insert(k, v);
  res.keep_alive(true);
  res.chunked(false);
  // An event stream is long-lived: the per-request deadline no longer applies.
  stream_.expires_never();
  http::response_serializer<http::empty_body> sr{res};
  co_await http::async_write_header(stream_, sr, asio::use_awaitable);
  started_ = true;
}

asio::awaitable<void> SseStream::send(std::string_view event, std::string_view data,
                                      std::string_view id) {
  // Example: event "msg", data "a\nb" and id "7" give "id: 7\nevent: msg\ndata: a\ndata: b\n\n".
  // When no newline is left, substr with npos takes the rest of data. A trailing newline adds one
  // empty data line, and empty data still yields a single "data: " line.
  std::string frame;
  if (!id.empty()) frame += "id: " + std::string(id) + "\n";
  if (!event.empty()) frame += "event: " + std::string(event) + "\n";
  std::size_t start = 0;
  while (true) {
    auto nl = data.find('\n', start);
    frame += "data: ";
    frame += data.substr(start, nl - start);
    frame += "\n";
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  frame += "\n";
  co_await asio::async_write(stream_, asio::buffer(frame), asio::use_awaitable);
}

asio::awaitable<void> SseStream::comment(std::string_view text) {
  // A line starting with a colon is ignored by event-stream clients, so this keeps traffic on the
  // connection without delivering an event.
  std::string frame = ": " + std::string(text) + "\n\n";
  co_await asio::async_write(stream_, asio::buffer(frame), asio::use_awaitable);
}

asio::awaitable<void> WebSocketUpgrade::reject(http::status status, std::string_view code,
                                               std::string_view text) {
  co_await write_json_error(stream_, cors_headers_, status, code, text);
}

asio::awaitable<std::unique_ptr<WebSocket>> WebSocketUpgrade::accept() {
  // The deadline is lifted before the stream is moved into the WebSocket. accepted_ is set before
  // the handshake, so accepted() is true even if async_accept then throws. The handshake answers
  // the request that was already read, and the decorator adds the Server header to that answer.
  stream_.expires_never();
  auto ws = std::make_unique<WebSocket>(std::move(stream_));
  accepted_ = true;
  ws->set_option(beast::websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->set_option(beast::websocket::stream_base::decorator([](beast::websocket::response_type& res) {
    res.set(http::field::server, "nimbrel-service");
  }));
  co_await ws->async_accept(request_, asio::use_awaitable);
  co_return ws;
}

}  // namespace nimbrel::service
