#pragma once

#include <string>
#include <utility>

#include "platform/bridge_transport.h"

namespace nimbrel {

// Answers the page's host calls. A message is only acted on when it comes from one of the
// application's own pages; every page in the view can post to the channel. The channel is also
// visible to frames inside our pages, so each call must carry `token`, which only the document-
// start script of the top frame holds (in a closure that other origins cannot read).
class BridgeRouter : public platform::BridgeHandler {
 public:
  explicit BridgeRouter(std::string token) : token_(std::move(token)) {}

  void OnMessage(std::string_view sender_uri, std::string_view message_json,
                 platform::BridgeReplyFn reply) override;

 private:
  std::string token_;
};

}  // namespace nimbrel
