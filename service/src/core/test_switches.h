#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"

namespace nimbrel::service {

enum class AuthFault { email_claim_missing, session_ended };

// Makes matching requests fail, wait or lose their connection. Set through /__test/faults.
struct RequestFault {
  int64_t id = 0;
  std::string method;               // upper-case; empty matches every method
  std::string path_pattern;         // see path_pattern_matches
  std::string user;                 // lower-cased e-mail or user id; empty matches everybody
  int status = 0;                   // 0: the request runs normally, after the delay
  std::optional<std::string> body;  // JSON text answered with `status`; a default error otherwise
  bool drop = false;                // close the connection without answering
  int skip = 0;                     // matching requests let through before the first failure
  int count = 1;                    // matching requests failed after those
  int delay_ms = 0;                 // wait before answering (failed or not)
  int matched = 0;
  int fired = 0;

  json::object to_json() const;
};

// What the dispatcher does with a request a rule fired for.
struct FaultAction {
  int64_t rule_id = 0;
  int status = 0;
  std::string body;
  bool drop = false;
  int delay_ms = 0;
};

// "*" matches within one segment, "**" matches anything (slashes included); everything else is
// compared literally. Patterns are compared with the path as sent, version segment removed.
bool path_pattern_matches(std::string_view pattern, std::string_view path);

class RequestFaults {
 public:
  int64_t add(RequestFault rule);
  void clear() { rules_.clear(); }
  bool empty() const { return rules_.empty(); }
  std::size_t size() const { return rules_.size(); }
  json::array to_json() const;

  // Counts the request against every rule it matches and returns the action of the first rule
  // whose failures are due. `user_matches` tells whether a rule's user is the request's.
  std::optional<FaultAction> match(std::string_view method, std::string_view path,
                                   const std::function<bool(std::string_view user)>& user_matches);

 private:
  std::vector<RequestFault> rules_;
  int64_t next_id_ = 1;
};

// One request as tests read it back: what the client sent, never its credentials.
struct LoggedRequest {
  int64_t seq = 0;
  std::string at;
  std::string method;
  std::string path;        // as sent, without the query
  std::string route_path;  // version segment removed
  json::object query;      // repeated keys become arrays
  std::string user_id;
  std::string user_email;
  json::object headers;             // selected headers, names in lower case
  std::optional<json::value> body;  // JSON bodies of API requests only
  int status = 0;                   // 0 for socket and stream upgrades
  std::optional<int64_t> fault_id;  // the rule that answered it

  json::object to_json() const;
};

// The most recent requests, oldest first; dropped from the front beyond kCapacity.
class RequestLog {
 public:
  static constexpr std::size_t kCapacity = 2000;

  void add(LoggedRequest entry);
  // Sequence numbers keep counting, so a test's "since" stays meaningful across a clear.
  void clear() { entries_.clear(); }
  // Entries after `since_seq` whose method and route path match (empty filters match all).
  json::array select(int64_t since_seq, std::string_view method, std::string_view path_pattern,
                     std::string_view user) const;
  int64_t last_seq() const { return next_seq_ - 1; }

 private:
  std::deque<LoggedRequest> entries_;
  int64_t next_seq_ = 1;
};

// Fault switches set through the /__test/ routes (test mode only). Used from the I/O thread only.
struct TestSwitches {
  // Keyed by lower-cased e-mail, or by subject; consumed by the user's next API request.
  std::map<std::string, AuthFault, std::less<>> next_auth_fault;
  // Added before every HTTP answer outside /__test/.
  int delay_ms = 0;
  // Upcoming ticket requests that fail with 503, per kind: the gateway ticket (also used by the
  // live socket) and the notification stream's ticket.
  int fail_next_gateway_tickets = 0;
  int fail_next_stream_tickets = 0;
  RequestFaults faults;
  RequestLog requests;
};

}  // namespace nimbrel::service
