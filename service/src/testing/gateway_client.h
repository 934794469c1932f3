#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/net.h"

namespace nimbrel::service::testing {

// A blocking gateway client with read time-outs, so a missing frame fails the test instead of
// hanging it.
class GatewayClient {
 public:
  GatewayClient(unsigned short port, const std::string& target, const std::string& origin = "")
      : ws_(io_) {
    namespace websocket = beast::websocket;
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    if (!origin.empty()) {
      ws_.set_option(websocket::stream_base::decorator(
          [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    }
    ws_.handshake(response_, "127.0.0.1:" + std::to_string(port), target, handshake_error_);
  }

  bool open() const { return !handshake_error_; }
  const beast::websocket::response_type& refusal() const { return response_; }

  void send_text(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  void send(const json::value& frame) { send_text(json::serialize(frame)); }
  void send(std::string_view type, json::object payload) {
    send(json::object{{"v", 1}, {"type", type}, {"payload", std::move(payload)}});
  }

  // The next frame, or nothing when none came in time or the socket closed.
  std::optional<json::value> read(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    beast::flat_buffer buffer;
    std::optional<beast::error_code> result;
    ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) { result = ec; });
    io_.restart();
    io_.run_for(timeout);
    if (!result) {
      // Give up on this read; the socket is not usable for reads afterwards.
      beast::get_lowest_layer(ws_).cancel();
      io_.restart();
      io_.run_for(std::chrono::seconds(1));
      return std::nullopt;
    }
    if (*result) {
      closed_ = true;
      return std::nullopt;
    }
    return json::parse(beast::buffers_to_string(buffer.data()));
  }

  json::value expect(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto frame = read(timeout);
    if (!frame) throw std::runtime_error("no frame arrived");
    return *frame;
  }

  bool closed() const { return closed_; }

 private:
  asio::io_context io_;
  beast::websocket::stream<beast::tcp_stream> ws_;
  beast::websocket::response_type response_;
  beast::error_code handshake_error_;
  bool closed_ = false;
};

}  // namespace nimbrel::service::testing
