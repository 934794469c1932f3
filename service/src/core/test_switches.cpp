/*
 * Matches request paths against wildcard patterns and keeps the two test-mode records that use
 * them: fault rules that decide how a request is answered, and a bounded log of requests.
 * RequestFaults::match runs every rule over each request and updates each rule's counters.
 * RequestLog::select filters stored entries by sequence number, method, route path and user. Both
 * produce JSON through the to_json methods.
 */
#include "core/test_switches.h"

#include <algorithm>

namespace nimbrel::service {

namespace {

// Classic wildcard matching with backtracking: at most one pending "*" and one pending "**".
bool match_from(std::string_view pattern, std::string_view text) {
  // An empty pattern matches only an empty remainder.
  if (pattern.empty()) return text.empty();
  if (pattern.starts_with("**")) {
    std::string_view rest = pattern.substr(2);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (match_from(rest, text.substr(i))) return true;
    }
    return false;
  }
  if (pattern.front() == '*') {
    std::string_view rest = pattern.substr(1);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (match_from(rest, text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') break;
    }
    return false;
  }
  // Any other pattern character must equal the next text character exactly.
  return !text.empty() && text.front() == pattern.front() &&
         match_from(pattern.substr(1), text.substr(1));
}

}  // namespace

bool path_pattern_matches(std::string_view pattern, std::string_view path) {
  // One trailing slash is ignored on both sides, as the router does.
  if (pattern.size() > 1 && pattern.ends_with('/')) pattern.remove_suffix(1);
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return match_from(pattern, path);
}

json::object RequestFault::to_json() const {
  json::object o;
  o["id"] = id;
  o["method"] = method;
  o["path"] = path_pattern;
  o["user"] = user;
  o["status"] = status;
  // A rule without a body is reported with a JSON null body.
  o["body"] = body ? json::value(*body) : json::value();
  o["drop"] = drop;
  o["skip"] = skip;
  o["count"] = count;
  o["delay_ms"] = delay_ms;
  o["matched"] = matched;
  o["fired"] = fired;
  return o;
}

int64_t RequestFaults::add(RequestFault rule) {
  // Ids count up from 1 and are not reset by clear(). Counters start at zero whatever the caller
  // put in them.
  rule.id = next_id_++;
  rule.matched = 0;
  rule.fired = 0;
  rules_.push_back(std::move(rule));
  return rules_.back().id;
}

json::array RequestFaults::to_json() const {
  json::array out;
  for (const auto& r : rules_) out.push_back(r.to_json());
  return out;
}

std::optional<FaultAction> RequestFaults::match(
    std::string_view method, std::string_view path,
    const std::function<bool(std::string_view user)>& user_matches) {
  std::optional<FaultAction> action;
  for (auto& rule : rules_) {
    // An empty method or an empty user on a rule matches every request.
    if (!rule.method.empty() && rule.method != method) continue;
    if (!path_pattern_matches(rule.path_pattern, path)) continue;
    if (!rule.user.empty() && !user_matches(rule.user)) continue;
    ++rule.matched;
    // Every matching rule counts the request, so "the Nth request" means the same thing for
    // each rule however they overlap; the first rule that is due answers it.
    if (action || rule.matched <= rule.skip || rule.fired >= rule.count) continue;
    // Example with skip 2 and count 1: the first two matches bring matched to 1 and 2 and pass
    // through. The third match fires. From the fourth on, fired equals count and the rule stays
    // silent.
    ++rule.fired;
    FaultAction a;
    a.rule_id = rule.id;
    a.status = rule.status;
    a.drop = rule.drop;
    a.delay_ms = rule.delay_ms;
    if (rule.body) {
      a.body = *rule.body;
    } else if (rule.status != 0) {
      a.body = json::serialize(
          json::object{{"error", "Injected failure " + std::to_string(rule.status) +
                                     " (test rule " + std::to_string(rule.id) + ")"},
                       {"code", "TEST_FAULT"}});
    }
    action = std::move(a);
  }
  return action;
}

json::object LoggedRequest::to_json() const {
  json::object o;
  o["seq"] = seq;
  o["at"] = at;
  o["method"] = method;
  o["path"] = path;
  o["route_path"] = route_path;
  o["query"] = query;
  // Empty user ids and e-mails are written as JSON null.
  o["user_id"] = user_id.empty() ? json::value() : json::value(user_id);
  o["user_email"] = user_email.empty() ? json::value() : json::value(user_email);
  o["headers"] = headers;
  o["body"] = body ? *body : json::value();
  o["status"] = status;
  o["fault_id"] = fault_id ? json::value(*fault_id) : json::value();
  return o;
}

void RequestLog::add(LoggedRequest entry) {
  // Sequence numbers come from a counter that clear() leaves alone. Past kCapacity the oldest
  // entries go: the 2001st add removes seq 1.
  entry.seq = next_seq_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > kCapacity) entries_.pop_front();
}

json::array RequestLog::select(int64_t since_seq, std::string_view method,
                               std::string_view path_pattern, std::string_view user) const {
  json::array out;
  for (const auto& e : entries_) {
    // Only entries newer than since_seq are kept. The path filter uses route_path, and the user
    // filter accepts a match on either the id or the e-mail.
    if (e.seq <= since_seq) continue;
    if (!method.empty() && e.method != method) continue;
    if (!path_pattern.empty() && !path_pattern_matches(path_pattern, e.route_path)) continue;
    if (!user.empty() && e.user_id != user && e.user_email != user) continue;
    out.push_back(e.to_json());
  }
  return out;
}

}  // namespace nimbrel::service
