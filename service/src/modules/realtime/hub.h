#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/net.h"
#include "modules/realtime/subscriber.h"

namespace nimbrel::service::realtime {

// Who is connected and which streams they follow. Like the rest of the service it lives on the
// one I/O thread, so it takes no lock. Publishing encodes the frame once and only queues it on
// each socket, so a slow socket never holds up the others or the publisher.
class Hub {
 public:
  void attach(const std::shared_ptr<Subscriber>& subscriber);
  // Forgets the subscriber and all its subscriptions.
  void detach(const Subscriber* subscriber);

  // False when the subscriber already followed the key (repeats are harmless).
  bool subscribe(const std::string& stream_key, const Subscriber* subscriber);
  bool unsubscribe(const std::string& stream_key, const Subscriber* subscriber);

  // Returns how many sockets the frame was handed to. `except` skips one socket (typing signals
  // go to everybody but their sender).
  std::size_t publish(const std::string& stream_key, const json::object& data,
                      const Subscriber* except = nullptr);
  std::size_t publish_frame(const std::string& stream_key, const SharedFrame& frame,
                            const Subscriber* except = nullptr);

  std::vector<std::shared_ptr<Subscriber>> connections_of(const std::string& user_id) const;
  std::vector<std::shared_ptr<Subscriber>> all_connections() const;
  std::size_t subscription_count(const Subscriber* subscriber) const;
  std::size_t subscriber_count(const std::string& stream_key) const;
  std::size_t connection_count() const;

 private:
  struct Connection {
    std::weak_ptr<Subscriber> subscriber;
    std::string user_id;
    std::unordered_set<std::string> keys;
  };

  std::unordered_map<const Subscriber*, Connection> connections_;
  std::unordered_map<std::string, std::unordered_map<const Subscriber*, std::weak_ptr<Subscriber>>>
      streams_;
};

}  // namespace nimbrel::service::realtime
