#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace nimbrel {

// A page whose content process crashes is reloaded, but not without end: a page that crashes the
// engine as it loads would otherwise reload forever and keep a core busy. Three reloads within a
// minute get past a one-off crash (memory pressure, a graphics driver fault) and its immediate
// repeat; a fourth crash in that minute means the page itself is the cause.
inline constexpr std::size_t kCrashReloadLimit = 3;
inline constexpr std::chrono::seconds kCrashReloadWindow{60};

class CrashReloadLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // Records a crash at `now`; true while the page may be reloaded once more.
  bool OnCrash(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace nimbrel
