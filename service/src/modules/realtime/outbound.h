#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/net.h"

namespace nimbrel::service::realtime {

// One encoded frame, shared read-only by every socket it is queued on.
using SharedFrame = std::shared_ptr<const std::string>;

SharedFrame encode_event(std::string_view stream_key, const json::object& data);
SharedFrame encode_error(std::string_view code, std::string_view message,
                         const json::object& details = {});
SharedFrame encode_pong();
// The client recognises an acknowledgement by data.status alone.
SharedFrame encode_subscription_ack(std::string_view stream_key, bool subscribed);

}  // namespace nimbrel::service::realtime
