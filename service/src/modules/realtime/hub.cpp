/*
 * Keeps two indexes that must agree. connections_ maps each attached subscriber to its weak
 * pointer, user id and followed keys, and streams_ maps each key to the subscribers following it.
 * subscribe and unsubscribe update both. detach walks the connection's keys to remove it from
 * every stream and erases streams left empty. Subscribers are held only by weak_ptr, so the hub
 * never keeps a socket alive, and lookups lock each pointer and skip any that have expired.
 */
#include "modules/realtime/hub.h"

namespace nimbrel::service::realtime {

void Hub::attach(const std::shared_ptr<Subscriber>& subscriber) {
  // try_emplace leaves an existing entry untouched, so attaching the same subscriber twice keeps
  // the first entry and its keys.
  connections_.try_emplace(subscriber.get(), Connection{subscriber, subscriber->user_id(), {}});
}

void Hub::detach(const Subscriber* subscriber) {
  auto it = connections_.find(subscriber);
  if (it == connections_.end()) return;
  for (const std::string& key : it->second.keys) {
    auto stream = streams_.find(key);
    if (stream == streams_.end()) continue;
    stream->second.erase(subscriber);
    if (stream->second.empty()) streams_.erase(stream);
  }
  connections_.erase(it);
}

bool Hub::subscribe(const std::string& stream_key, const Subscriber* subscriber) {
  auto it = connections_.find(subscriber);
  // Only attached subscribers can subscribe, so a detached one is refused.
  if (it == connections_.end()) return false;
  // The connection's key set detects a repeat before streams_ is touched, so a stream never holds
  // a subscriber twice.
  if (!it->second.keys.insert(stream_key).second) return false;
  streams_[stream_key].emplace(subscriber, it->second.subscriber);
  return true;
}

bool Hub::unsubscribe(const std::string& stream_key, const Subscriber* subscriber) {
  auto it = connections_.find(subscriber);
  if (it == connections_.end() || it->second.keys.erase(stream_key) == 0) return false;
  auto stream = streams_.find(stream_key);
  if (stream != streams_.end()) {
    stream->second.erase(subscriber);
    if (stream->second.empty()) streams_.erase(stream);
  }
  return true;
}

std::size_t Hub::publish(const std::string& stream_key, const json::object& data,
                         const Subscriber* except) {
  return publish_frame(stream_key, encode_event(stream_key, data), except);
}

std::size_t Hub::publish_frame(const std::string& stream_key, const SharedFrame& frame,
                               const Subscriber* except) {
  auto stream = streams_.find(stream_key);
  // Publishing to a key nobody follows returns 0 without encoding anything further.
  if (stream == streams_.end()) return 0;
  // Collected first: a subscriber may leave the stream while frames are handed out (a socket
  // that falls too far behind is closed from deliver), which must not disturb this loop.
  std::vector<std::shared_ptr<Subscriber>> receivers;
  receivers.reserve(stream->second.size());
  for (const auto& [raw, weak] : stream->second) {
    if (raw == except) continue;
    // An expired entry is skipped but stays in the stream until its subscriber is detached.
    if (auto subscriber = weak.lock()) receivers.push_back(std::move(subscriber));
  }
  for (const auto& subscriber : receivers) subscriber->deliver(frame);
  // The count excludes `except` and expired subscribers: for example, three followers with one
  // being the sender give 2.
  return receivers.size();
}

std::vector<std::shared_ptr<Subscriber>> Hub::connections_of(const std::string& user_id) const {
  std::vector<std::shared_ptr<Subscriber>> found;
  for (const auto& [raw, connection] : connections_) {
    // A linear scan over every connection, so its cost grows with all attached sockets, not just
    // the user's.
    if (connection.user_id != user_id) continue;
    if (auto subscriber = connection.subscriber.lock()) found.push_back(std::move(subscriber));
  }
  return found;
}

std::vector<std::shared_ptr<Subscriber>> Hub::all_connections() const {
  std::vector<std::shared_ptr<Subscriber>> found;
  for (const auto& [raw, connection] : connections_) {
    if (auto subscriber = connection.subscriber.lock()) found.push_back(std::move(subscriber));
  }
  return found;
}

std::size_t Hub::subscription_count(const Subscriber* subscriber) const {
  auto it = connections_.find(subscriber);
  return it == connections_.end() ? 0 : it->second.keys.size();
}

std::size_t Hub::subscriber_count(const std::string& stream_key) const {
  auto it = streams_.find(stream_key);
  return it == streams_.end() ? 0 : it->second.size();
}

std::size_t Hub::connection_count() const { return connections_.size(); }

}  // namespace nimbrel::service::realtime
