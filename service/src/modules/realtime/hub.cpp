#include "modules/realtime/hub.h"

namespace nimbrel::service::realtime {

void Hub::attach(const std::shared_ptr<Subscriber>& subscriber) {
  std::lock_guard lock(mutex_);
  connections_.try_emplace(subscriber.get(), Connection{subscriber, {}});
}

void Hub::detach(const Subscriber* subscriber) {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  auto it = connections_.find(subscriber);
  if (it == connections_.end()) return false;
  if (!it->second.keys.insert(stream_key).second) return false;
  streams_[stream_key].emplace(subscriber, it->second.subscriber);
  return true;
}

bool Hub::unsubscribe(const std::string& stream_key, const Subscriber* subscriber) {
  std::lock_guard lock(mutex_);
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
  std::vector<std::weak_ptr<Subscriber>> receivers;
  {
    std::lock_guard lock(mutex_);
    auto stream = streams_.find(stream_key);
    if (stream == streams_.end()) return 0;
    receivers.reserve(stream->second.size());
    for (const auto& [raw, weak] : stream->second) {
      if (raw != except) receivers.push_back(weak);
    }
  }
  std::size_t delivered = 0;
  for (const auto& weak : receivers) {
    if (auto subscriber = weak.lock()) {
      subscriber->deliver(frame);
      ++delivered;
    }
  }
  return delivered;
}

std::vector<std::shared_ptr<Subscriber>> Hub::connections_of(const std::string& user_id) const {
  std::vector<std::shared_ptr<Subscriber>> found;
  std::lock_guard lock(mutex_);
  for (const auto& [raw, connection] : connections_) {
    if (auto subscriber = connection.subscriber.lock();
        subscriber && subscriber->user_id() == user_id) {
      found.push_back(std::move(subscriber));
    }
  }
  return found;
}

std::vector<std::shared_ptr<Subscriber>> Hub::all_connections() const {
  std::vector<std::shared_ptr<Subscriber>> found;
  std::lock_guard lock(mutex_);
  for (const auto& [raw, connection] : connections_) {
    if (auto subscriber = connection.subscriber.lock()) found.push_back(std::move(subscriber));
  }
  return found;
}

std::size_t Hub::subscription_count(const Subscriber* subscriber) const {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(subscriber);
  return it == connections_.end() ? 0 : it->second.keys.size();
}

std::size_t Hub::subscriber_count(const std::string& stream_key) const {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(stream_key);
  return it == streams_.end() ? 0 : it->second.size();
}

std::size_t Hub::connection_count() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace nimbrel::service::realtime
