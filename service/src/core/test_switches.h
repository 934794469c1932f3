#pragma once

#include <map>
#include <string>

namespace nimbrel::service {

enum class AuthFault { email_claim_missing, session_ended };

// Fault switches set through the /__test/ routes (test mode only). Used from the I/O thread only.
struct TestSwitches {
  // Keyed by lower-cased e-mail, or by subject; consumed by the user's next API request.
  std::map<std::string, AuthFault, std::less<>> next_auth_fault;
  // Added before every HTTP answer outside /__test/.
  int delay_ms = 0;
  // Number of upcoming ticket requests that fail with 503.
  int fail_next_tickets = 0;
};

}  // namespace nimbrel::service
