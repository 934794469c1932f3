#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nimbrel::platform {

// Outcome of one page-to-host call: a JSON value on success, a message on failure (the page's
// promise rejects with it).
struct BridgeReply {
  bool ok = false;
  std::string payload;
};

using BridgeReplyFn = std::function<void(BridgeReply)>;

// Receives page-to-host messages. The transport passes the URI of the page that posted, because
// any page loaded into the view can reach the message channel; the handler decides whom to trust.
// `reply` may be called later, but exactly once.
class BridgeHandler {
 public:
  virtual ~BridgeHandler() = default;
  virtual void OnMessage(std::string_view sender_uri, std::string_view message_json,
                         BridgeReplyFn reply) = 0;
};

}  // namespace nimbrel::platform
