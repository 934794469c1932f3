#pragma once

#include <string>

#include "modules/realtime/outbound.h"

namespace nimbrel::service::realtime {

// A connected gateway socket as the hub sees it. Both calls come from the I/O thread and must only
// queue work: the hub calls them in a loop over many sockets.
class Subscriber {
 public:
  virtual ~Subscriber() = default;
  virtual const std::string& user_id() const = 0;
  virtual void deliver(SharedFrame frame) = 0;
  // Ends the connection at once, the way a lost network would.
  virtual void drop() = 0;
};

}  // namespace nimbrel::service::realtime
