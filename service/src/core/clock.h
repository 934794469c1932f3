#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace nimbrel::service {

using TimePoint = std::chrono::system_clock::time_point;

// Wall clock with a test-adjustable offset, so expiry of codes, tokens and tickets can be
// exercised without sleeping. Safe to adjust from a test thread while the server runs.
class Clock {
 public:
  TimePoint now() const {
    return std::chrono::system_clock::now() + std::chrono::milliseconds(offset_ms_.load());
  }
  void advance(std::chrono::milliseconds by) { offset_ms_ += by.count(); }

 private:
  std::atomic<long long> offset_ms_{0};
};

inline long long unix_seconds(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
inline long long unix_millis(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// ISO 8601 in UTC with milliseconds, e.g. 2026-01-23T10:00:00.000Z.
std::string iso8601(TimePoint t);

}  // namespace nimbrel::service
