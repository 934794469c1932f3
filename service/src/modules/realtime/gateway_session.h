#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/net.h"
#include "core/streams.h"
#include "modules/realtime/envelope.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/stream_handler.h"

namespace nimbrel::service::realtime {

inline constexpr std::size_t kMaxFrameBytes = 1024 * 1024;
inline constexpr std::size_t kMaxSubscriptionsPerSocket = 1000;
// A socket that falls this far behind is cut off rather than allowed to hold unbounded memory.
inline constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxQueuedFrames = 8192;

// One accepted gateway socket. Reads run in run()'s coroutine; writes go through a queue with at
// most one write in flight, so frames from the socket's own answers and from publishers on the
// hub never interleave.
class GatewaySession final : public Subscriber,
                             public std::enable_shared_from_this<GatewaySession> {
 public:
  GatewaySession(std::unique_ptr<WebSocket> ws, Identity identity, Gateway& gateway);

  // Serves the socket until it closes; detaches from the hub on the way out.
  asio::awaitable<void> run();

  const std::string& user_id() const override { return identity_.user_id; }
  void deliver(SharedFrame frame) override;
  void drop() override;

 private:
  void enqueue(SharedFrame frame);
  void write_next();
  void write_front();
  void close_transport();

  void handle_frame(std::string_view text);
  void on_subscribe(const SubscribeMessage& message);
  void on_unsubscribe(const UnsubscribeMessage& message);
  void on_command(const CommandMessage& message);
  void on_ping();
  void send_error(std::string_view code, std::string_view message, json::object details = {});

  std::unique_ptr<WebSocket> ws_;
  asio::any_io_executor executor_;
  Identity identity_;
  Gateway& gateway_;
  asio::steady_timer delay_timer_;
  std::deque<SharedFrame> queue_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace nimbrel::service::realtime
