#include "modules/notifications/stream_hub.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nimbrel::service::notifications {

namespace {

// Stream event names and their envelope types.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kEnvelopeTypes = {{
    {"connected", "system:connected"},
    {"heartbeat", "system:heartbeat"},
    {"error", "system:error"},
    {"new_notification", "notification:new"},
    {"channel_layout_changed", "channel:layout_changed"},
    {"channel_last_message_updated", "channel:last_message_updated"},
    {"live_channels_changed", "channel:live_changed"},
    {"dms_changed", "channel:dms_changed"},
}};

// With heartbeats silenced a stream still wakes now and then; nothing is written then.
constexpr std::chrono::hours kSilencedWait{1};

}  // namespace

std::string_view envelope_type(std::string_view event) {
  for (const auto& [name, type] : kEnvelopeTypes) {
    if (name == event) return type;
  }
  return {};
}

SharedFrame encode_frame(std::string_view event, std::string_view data) {
  // JSON text from serialize() holds no raw newline, so one "data:" line carries it.
  std::string frame;
  frame.reserve(event.size() + data.size() + 16);
  frame += "event: ";
  frame += event;
  frame += "\ndata: ";
  frame += data;
  frame += "\n\n";
  return std::make_shared<const std::string>(std::move(frame));
}

SharedFrame encode_event(std::string_view event, const json::object& payload) {
  std::string_view type = envelope_type(event);
  if (type.empty()) return encode_frame(event, json::serialize(payload));
  json::object envelope;
  envelope["v"] = kProtocolVersion;
  envelope["type"] = "event";
  envelope["event_type"] = type;
  envelope["payload"] = payload;
  return encode_frame(event, json::serialize(envelope));
}

NotificationStream::NotificationStream(StreamHub& hub, std::string user_id,
                                       asio::any_io_executor executor)
    : hub_(hub), user_id_(std::move(user_id)), timer_(std::move(executor)) {}

void NotificationStream::deliver(const SharedFrame& frame) {
  if (closed_) return;
  if (queue_.size() >= kMaxQueuedFrames || queued_bytes_ + frame->size() > kMaxQueuedBytes) {
    hub_.mark_missed(user_id_);
    close();
    return;
  }
  queued_bytes_ += frame->size();
  queue_.push_back(frame);
  timer_.cancel();
}

void NotificationStream::close() {
  if (closed_) return;
  closed_ = true;
  queue_.clear();
  queued_bytes_ = 0;
  timer_.cancel();
  if (socket_) {
    // Ends a write in flight and tells the peer at once; the session closes the socket after.
    boost::system::error_code ignored;
    socket_->socket().shutdown(tcp::socket::shutdown_both, ignored);
    socket_->socket().cancel(ignored);
  }
}

void NotificationStream::wake() { timer_.cancel(); }

asio::awaitable<void> NotificationStream::run(SseStream& sse, bool missed_events) {
  auto self = shared_from_this();
  socket_ = &sse.stream();
  auto write = [this](const SharedFrame& frame) {
    return asio::async_write(*socket_, asio::buffer(*frame), asio::use_awaitable);
  };
  try {
    co_await sse.start();
    co_await write(encode_event("connected", {}));
    if (missed_events) co_await write(encode_event("reconnected", {}));
    while (!closed_) {
      if (queue_.empty()) {
        timer_.expires_after(hub_.heartbeats_silenced()
                                 ? std::chrono::duration_cast<std::chrono::milliseconds>(kSilencedWait)
                                 : hub_.heartbeat_interval());
        boost::system::error_code ec;
        co_await timer_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (closed_) break;
        // Only a full silence earns a heartbeat; a wake-up for a frame or a new interval does not.
        if (!ec && queue_.empty() && !hub_.heartbeats_silenced()) {
          co_await write(encode_event("heartbeat", {}));
        }
        continue;
      }
      // The local copy keeps the bytes alive should close() clear the queue during the write.
      SharedFrame frame = queue_.front();
      co_await write(frame);
      if (!queue_.empty() && queue_.front() == frame) {
        queued_bytes_ -= frame->size();
        queue_.pop_front();
      }
    }
  } catch (const boost::system::system_error&) {
    // The peer went away or the stream was closed; either way this stream is over.
  }
  closed_ = true;
  socket_ = nullptr;
  hub_.detach(this);
}

std::shared_ptr<NotificationStream> StreamHub::open(const std::string& user_id) {
  auto stream = std::make_shared<NotificationStream>(*this, user_id, executor_);
  streams_[user_id].push_back(stream);
  return stream;
}

void StreamHub::detach(const NotificationStream* stream) {
  auto it = streams_.find(stream->user_id());
  if (it == streams_.end()) return;
  std::erase_if(it->second, [stream](const std::weak_ptr<NotificationStream>& weak) {
    auto s = weak.lock();
    return !s || s.get() == stream;
  });
  // The user keeps an empty entry: an event for them now is a missed one (see publish_frame).
}

std::size_t StreamHub::publish(std::string_view user_id, std::string_view event,
                               const json::object& data) {
  auto it = streams_.find(user_id);
  if (it == streams_.end()) return 0;  // never connected: nothing to catch up on
  return publish_frame(user_id, encode_event(event, data));
}

std::size_t StreamHub::publish_frame(std::string_view user_id, const SharedFrame& frame) {
  auto it = streams_.find(user_id);
  if (it == streams_.end()) return 0;
  // Copied first: delivering may cut a stream off, which edits the list.
  std::vector<std::shared_ptr<NotificationStream>> targets;
  for (const auto& weak : it->second) {
    if (auto s = weak.lock(); s && !s->closed()) targets.push_back(std::move(s));
  }
  // A user who had a stream and has none now misses this event; their next stream catches up.
  if (targets.empty()) mark_missed(user_id);
  for (const auto& s : targets) s->deliver(frame);
  return targets.size();
}

bool StreamHub::take_missed(std::string_view user_id) {
  auto it = missed_.find(user_id);
  if (it == missed_.end()) return false;
  missed_.erase(it);
  return true;
}

std::size_t StreamHub::drop(std::string_view user_id, bool missed) {
  std::vector<std::shared_ptr<NotificationStream>> targets;
  for (const auto& [user, list] : streams_) {
    if (!user_id.empty() && user != user_id) continue;
    for (const auto& weak : list) {
      if (auto s = weak.lock(); s && !s->closed()) targets.push_back(std::move(s));
    }
  }
  for (const auto& s : targets) {
    if (missed) mark_missed(s->user_id());
    s->close();
  }
  return targets.size();
}

void StreamHub::close_all() { drop({}, false); }

std::size_t StreamHub::stream_count(std::string_view user_id) const {
  auto it = streams_.find(user_id);
  if (it == streams_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(
      it->second.begin(), it->second.end(), [](const auto& weak) {
        auto s = weak.lock();
        return s && !s->closed();
      }));
}

std::size_t StreamHub::stream_count() const {
  std::size_t n = 0;
  for (const auto& [user, list] : streams_) n += stream_count(user);
  return n;
}

void StreamHub::set_heartbeat(std::chrono::milliseconds interval, bool silenced) {
  heartbeat_interval_ = interval;
  heartbeats_silenced_ = silenced;
  for (const auto& [user, list] : streams_) {
    for (const auto& weak : list) {
      if (auto s = weak.lock()) s->wake();
    }
  }
}

}  // namespace nimbrel::service::notifications
