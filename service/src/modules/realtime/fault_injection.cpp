/*
 * Keeps two per-user test faults in maps keyed by user id: a deadline until which pongs are
 * withheld, and a delay before each outgoing frame. Each query checks the user's own entry and the
 * kEveryone entry.
 */
#include "modules/realtime/fault_injection.h"

#include <algorithm>

namespace nimbrel::service::realtime {

void FaultInjection::withhold_pongs(const std::string& user_id, SteadyTime until) {
  pongs_withheld_until_[user_id] = until;
}

bool FaultInjection::pongs_withheld(const std::string& user_id, SteadyTime now) const {
  // Either the user's deadline or the everyone deadline being still in the future withholds the
  // pong. An expired entry stays in the map but no longer matches, because now < until fails.
  for (const std::string* key : {&user_id, &kEveryone}) {
    auto it = pongs_withheld_until_.find(*key);
    if (it != pongs_withheld_until_.end() && now < it->second) return true;
  }
  return false;
}

void FaultInjection::delay_frames(const std::string& user_id, std::chrono::milliseconds delay) {
  // Zero or a negative delay removes the entry, so that once every delay is off, frame_delay's
  // empty check skips both lookups.
  if (delay.count() <= 0) {
    frame_delays_.erase(user_id);
  } else {
    frame_delays_[user_id] = delay;
  }
}

std::chrono::milliseconds FaultInjection::frame_delay(const std::string& user_id) const {
  std::chrono::milliseconds delay{0};
  // Asked before every frame written; without test faults it must not cost two string hashes.
  if (frame_delays_.empty()) return delay;
  for (const std::string* key : {&user_id, &kEveryone}) {
    auto it = frame_delays_.find(*key);
    // When both the user and everyone have a delay, the larger one wins: for example, 200 ms and
    // 500 ms give 500 ms.
    if (it != frame_delays_.end()) delay = std::max(delay, it->second);
  }
  return delay;
}

void FaultInjection::clear() {
  pongs_withheld_until_.clear();
  frame_delays_.clear();
}

}  // namespace nimbrel::service::realtime
