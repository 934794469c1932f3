/*
 * Serves one accepted WebSocket. run() reads frames in a coroutine and routes each parsed message
 * to subscribe, unsubscribe, command or ping handling. Every outgoing frame, whether a reply or a
 * hub publish arriving through deliver, passes through enqueue. Writing is a chain: enqueue starts
 * write_next when idle, write_next may wait the injected frame delay, write_front writes the head
 * of the queue, and its completion pops it and calls write_next again. writing_ stays true
 * throughout, so only one write is in flight. closed_ makes closing happen once and turns later
 * enqueues into no-ops.
 */
#include "modules/realtime/gateway_session.h"

#include <exception>
#include <variant>

#include "core/services.h"
#include "modules/realtime/error_codes.h"
#include "modules/realtime/outbound.h"
#include "modules/realtime/stream_key.h"

namespace nimbrel::service::realtime {

namespace websocket = beast::websocket;

GatewaySession::GatewaySession(std::unique_ptr<WebSocket> ws, Identity identity, Gateway& gateway)
    : ws_(std::move(ws)),
      executor_(ws_->get_executor()),
      identity_(std::move(identity)),
      gateway_(gateway),
      delay_timer_(executor_) {}

asio::awaitable<void> GatewaySession::run() {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(30);
  // Only frames from the client count: its own heartbeat keeps a healthy socket busy, and a
  // socket that sends nothing for this long is gone.
  timeouts.idle_timeout =
      std::chrono::seconds(gateway_.services().settings.realtime_idle_timeout_seconds);
  // With keep-alive pings off, the server sends no pings of its own, so only the client's frames
  // reset the idle timer.
  timeouts.keep_alive_pings = false;
  ws_->set_option(timeouts);
  // A frame over kMaxFrameBytes fails the read, which ends the loop and closes the socket.
  ws_->read_message_max(kMaxFrameBytes);
  ws_->text(true);

  // Attaching before the first read lets a subscribe in the first frame find this connection. The
  // hub holds only a weak pointer, so self keeps the session alive while run() executes.
  auto self = shared_from_this();
  gateway_.hub().attach(self);
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, bytes] = co_await ws_->async_read(buffer, asio::as_tuple(asio::use_awaitable));
    if (ec) break;
    if (ws_->got_text()) {
      const auto data = buffer.cdata();
      handle_frame(std::string_view(static_cast<const char*>(data.data()), data.size()));
    } else {
      send_error(error_code::kInvalidMessage, "frames must be JSON text");
    }
    // The whole buffer is consumed after handle_frame has finished with its view, so each read
    // starts from an empty buffer.
    buffer.consume(buffer.size());
  }
  // Cancels a write still waiting on a peer that has gone.
  close_transport();
  // The hub entry is removed only after the transport is closed, so enqueue already ignores
  // anything delivered in between.
  gateway_.hub().detach(this);
}

// Publishers run on the same I/O thread as the socket, so a frame is queued at once: no executor
// hop, and no allocation for one, per socket and frame.
void GatewaySession::deliver(SharedFrame frame) { enqueue(std::move(frame)); }

void GatewaySession::drop() { close_transport(); }

void GatewaySession::close_transport() {
  // Closing can be reached from run(), drop(), an overfull queue and a failed write, and only the
  // first call acts.
  if (closed_) return;
  closed_ = true;
  delay_timer_.cancel();
  beast::error_code ec;
  auto& socket = beast::get_lowest_layer(*ws_).socket();
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

void GatewaySession::enqueue(SharedFrame frame) {
  if (closed_) return;
  // Both limits are checked before the frame is added. For example, with 15.5 MiB queued, a 1 MiB
  // frame exceeds the 16 MiB limit, so the socket is closed and the frame is not queued.
  if (queue_.size() >= kMaxQueuedFrames || queued_bytes_ + frame->size() > kMaxQueuedBytes) {
    gateway_.services().log("realtime: dropping a socket of user " + identity_.user_id +
                            " that stopped reading");
    close_transport();
    return;
  }
  queued_bytes_ += frame->size();
  queue_.push_back(std::move(frame));
  // If a write chain is already running, it will reach this frame on its own.
  if (!writing_) write_next();
}

void GatewaySession::write_next() {
  if (closed_ || queue_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  const auto delay = gateway_.faults().frame_delay(identity_.user_id);
  if (delay.count() <= 0) {
    write_front();
    return;
  }
  delay_timer_.expires_after(delay);
  // The handler holds a shared pointer, so the session outlives the wait. close_transport cancels
  // the timer, the handler then sees an error and ends the chain.
  delay_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->closed_) {
      self->writing_ = false;
      return;
    }
    self->write_front();
  });
}

void GatewaySession::write_front() {
  // The queue holds the frame alive until the write completes.
  const SharedFrame& frame = queue_.front();
  auto on_written = [self = shared_from_this()](beast::error_code ec, std::size_t) {
    // With one write in flight, the finished frame is always at the head of the queue. It is
    // popped before the error check, so queued_bytes_ stays in step with the queue either way.
    self->queued_bytes_ -= self->queue_.front()->size();
    self->queue_.pop_front();
    if (ec) {
      self->writing_ = false;
      self->close_transport();
      return;
    }
    self->write_next();
  };
  // bind_allocator routes the per-write operation allocation to this socket's write_memory_.
  ws_->async_write(asio::buffer(*frame),
                   asio::bind_allocator(WriteAllocator<void>(write_memory_), std::move(on_written)));
}

void GatewaySession::send_error(std::string_view code, std::string_view message,
                                json::object details) {
  enqueue(encode_error(code, message, details));
}

void GatewaySession::handle_frame(std::string_view text) {
  try {
    ParseResult parsed = parse_inbound(text);
    if (auto* error = std::get_if<ProtocolError>(&parsed)) {
      // Parse errors keep their own code, message and details, such as the stream and command name
      // of a refused command.
      send_error(error->code, error->message, std::move(error->details));
      return;
    }
    std::visit(
        [this](const auto& message) {
          using T = std::decay_t<decltype(message)>;
          if constexpr (std::is_same_v<T, SubscribeMessage>) {
            on_subscribe(message);
          } else if constexpr (std::is_same_v<T, UnsubscribeMessage>) {
            on_unsubscribe(message);
          } else if constexpr (std::is_same_v<T, CommandMessage>) {
            on_command(message);
          } else {
            on_ping();
          }
        },
        std::get<InboundMessage>(parsed));
  } catch (const std::exception& e) {
    // An exception from parsing or from a handler becomes an internal_server_error reply, and the
    // socket stays open.
    gateway_.services().log(std::string("realtime: frame failed: ") + e.what());
    send_error(error_code::kInternalServerError, "internal server error");
  }
}

void GatewaySession::on_ping() {
  // While pongs are withheld, a ping gets no reply at all.
  if (gateway_.faults().pongs_withheld(identity_.user_id, std::chrono::steady_clock::now())) {
    return;
  }
  enqueue(encode_pong());
}

void GatewaySession::on_subscribe(const SubscribeMessage& message) {
  json::object details{{"stream_key", message.stream_key}};
  const auto key = parse_stream_key(message.stream_key);
  if (!key) {
    send_error(error_code::kBadRequest, "stream_key must look like kind:id::name",
               std::move(details));
    return;
  }
  // A known kind with no registered handler passes this check, so its streams can still be
  // followed through test grants.
  if (!StreamHandlerRegistry::is_known_kind(key->handler_key()) &&
      !gateway_.handlers().find(key->handler_key())) {
    send_error(error_code::kUnknownStreamType, "unknown stream type " + key->handler_key(),
               std::move(details));
    return;
  }
  // The client drops a key silently on exactly this code and text.
  if (!gateway_.may_access(identity_, *key, message.stream_key)) {
    send_error(error_code::kForbidden, "no access to this channel", std::move(details));
    return;
  }
  if (gateway_.hub().subscription_count(this) >= kMaxSubscriptionsPerSocket) {
    send_error(error_code::kBadRequest, "too many subscriptions on one socket", std::move(details));
    return;
  }
  gateway_.hub().subscribe(message.stream_key, this);
  // The ack is sent even when the key was already followed, because the hub's false return for a
  // repeat is ignored.
  enqueue(encode_subscription_ack(message.stream_key, true));
}

void GatewaySession::on_unsubscribe(const UnsubscribeMessage& message) {
  gateway_.hub().unsubscribe(message.stream_key, this);
  // Unsubscribing from a key that was never followed is also acknowledged.
  enqueue(encode_subscription_ack(message.stream_key, false));
}

void GatewaySession::on_command(const CommandMessage& message) {
  json::object details{{"stream_key", message.stream_key}, {"command", message.name}};
  const auto key = parse_stream_key(message.stream_key);
  if (!key) {
    send_error(error_code::kBadRequest, "stream_key must look like kind:id::name",
               std::move(details));
    return;
  }
  auto handler = gateway_.handlers().find(key->handler_key());
  // Access is checked before the missing handler is reported, so a user without a test grant gets
  // forbidden rather than "not handled" on a known kind.
  if (!handler && !StreamHandlerRegistry::is_known_kind(key->handler_key())) {
    send_error(error_code::kUnknownStreamType, "unknown stream type " + key->handler_key(),
               std::move(details));
    return;
  }
  if (!gateway_.may_access(identity_, *key, message.stream_key)) {
    send_error(error_code::kForbidden, "no access to this channel", std::move(details));
    return;
  }
  if (!handler) {
    send_error(error_code::kUnknownStreamType,
               "commands on " + key->handler_key() + " streams are not handled",
               std::move(details));
    return;
  }
  auto error = handler->on_command(CommandContext{identity_, *key, message, gateway_.hub(), *this});
  if (error) {
    // Merges the request's stream_key and command into the handler's error details; where both set
    // a name, the handler's value is kept.
    for (auto& [name, value] : details) {
      if (!error->details.contains(name)) error->details[name] = value;
    }
    send_error(error->code, error->message, std::move(error->details));
  }
}

}  // namespace nimbrel::service::realtime
