#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"
#include "core/streams.h"

namespace nimbrel::service::notifications {

inline constexpr int kProtocolVersion = 1;
// Well under the 90 seconds of silence after which a client rebuilds its stream.
inline constexpr std::chrono::milliseconds kDefaultHeartbeatInterval{25'000};
// A stream that falls this far behind is cut off rather than allowed to hold unbounded memory;
// the user's next stream then starts with "reconnected" so the client refetches what it missed.
inline constexpr std::size_t kMaxQueuedFrames = 1024;
inline constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;

// One encoded event ("event:" and "data:" lines), shared read-only by every stream it is queued on.
using SharedFrame = std::shared_ptr<const std::string>;

SharedFrame encode_frame(std::string_view event, std::string_view data);
// The envelope {v, type: "event", event_type, payload} under the event's stream name; names
// without an envelope type ("reconnected") go out as bare JSON.
SharedFrame encode_event(std::string_view event, const json::object& payload);
// The envelope's type for a stream event name ("new_notification" -> "notification:new"); empty
// when there is none.
std::string_view envelope_type(std::string_view event);

class StreamHub;

// One open notification stream. Frames are queued by publishers and written by run(), one write in
// flight at a time; heartbeats fill silences.
class NotificationStream : public std::enable_shared_from_this<NotificationStream> {
 public:
  NotificationStream(StreamHub& hub, std::string user_id, asio::any_io_executor executor);

  const std::string& user_id() const { return user_id_; }
  std::size_t queued_frames() const { return queue_.size(); }
  std::size_t queued_bytes() const { return queued_bytes_; }
  bool closed() const { return closed_; }

  // Queues the frame, or cuts the stream off when its queue is full.
  void deliver(const SharedFrame& frame);
  // Ends the stream: run() returns and the connection closes.
  void close();
  // Wakes a waiting run() to pick up a new heartbeat interval.
  void wake();

  // Writes "connected" (and "reconnected" when the user missed events), then the queue and
  // heartbeats until closed or the peer goes away.
  asio::awaitable<void> run(SseStream& sse, bool missed_events);

 private:
  StreamHub& hub_;
  std::string user_id_;
  asio::steady_timer timer_;
  std::deque<SharedFrame> queue_;
  std::size_t queued_bytes_ = 0;
  beast::tcp_stream* socket_ = nullptr;
  bool closed_ = false;
};

// The open notification streams by user. Lives on the one I/O thread, so it takes no lock;
// publishing encodes a frame once and only queues it, so a slow stream never holds up the others.
class StreamHub {
 public:
  explicit StreamHub(asio::any_io_executor executor) : executor_(std::move(executor)) {}

  std::shared_ptr<NotificationStream> open(const std::string& user_id);
  void detach(const NotificationStream* stream);

  // Returns how many streams the event was queued on.
  std::size_t publish(std::string_view user_id, std::string_view event, const json::object& data);
  std::size_t publish_frame(std::string_view user_id, const SharedFrame& frame);

  // A stream was cut off or dropped: the user's next stream says "reconnected" first.
  void mark_missed(std::string_view user_id) { missed_.emplace(user_id); }
  bool take_missed(std::string_view user_id);

  // Closes every stream of the user (all users when empty); answers how many.
  std::size_t drop(std::string_view user_id, bool mark_missed);
  void close_all();

  std::size_t stream_count(std::string_view user_id) const;
  std::size_t stream_count() const;

  std::chrono::milliseconds heartbeat_interval() const { return heartbeat_interval_; }
  bool heartbeats_silenced() const { return heartbeats_silenced_; }
  void set_heartbeat(std::chrono::milliseconds interval, bool silenced);

 private:
  asio::any_io_executor executor_;
  std::map<std::string, std::vector<std::weak_ptr<NotificationStream>>, std::less<>> streams_;
  std::set<std::string, std::less<>> missed_;
  std::chrono::milliseconds heartbeat_interval_ = kDefaultHeartbeatInterval;
  bool heartbeats_silenced_ = false;
};

}  // namespace nimbrel::service::notifications
