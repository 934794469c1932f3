/*
 * Counts crashes in a sliding window: crashes older than kCrashReloadWindow are dropped before the
 * new one is counted, so a fourth crash within sixty seconds returns false.
 */
#include "lib/crash_recovery.h"

namespace nimbrel {

bool CrashReloadLimiter::OnCrash(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kCrashReloadWindow) recent_.pop_front();
  recent_.push_back(now);
  return recent_.size() <= kCrashReloadLimit;
}

}  // namespace nimbrel
