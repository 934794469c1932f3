#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

namespace nimbrel::service::realtime {

// Faults a test can switch on to exercise the client's recovery paths. Keyed by user id; the
// empty user id stands for everybody. Only reachable through the loopback test endpoints.
class FaultInjection {
 public:
  using SteadyTime = std::chrono::steady_clock::time_point;

  void withhold_pongs(const std::string& user_id, SteadyTime until);
  bool pongs_withheld(const std::string& user_id, SteadyTime now) const;

  // Every frame to the user's sockets waits this long before it is written; zero switches it off.
  void delay_frames(const std::string& user_id, std::chrono::milliseconds delay);
  std::chrono::milliseconds frame_delay(const std::string& user_id) const;

  void clear();

 private:
  inline static const std::string kEveryone;
  std::unordered_map<std::string, SteadyTime> pongs_withheld_until_;
  std::unordered_map<std::string, std::chrono::milliseconds> frame_delays_;
};

}  // namespace nimbrel::service::realtime
