/*
 * Validates the JSON fault rules and the request-log queries for the test-only /__test endpoints,
 * then hands them to services.test.faults and services.test.requests. parse_rule builds a
 * RequestFault from a request body through the checked_* helpers and bounded. On bad input these
 * throw a 400 with VALIDATION_ERROR. The route handlers add only the rule limit and pass the
 * results along.
 */
#include "modules/test_mode/request_switches.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/request_context.h"

namespace nimbrel::service::test_mode {

namespace {

constexpr std::size_t kMaxRules = 100;
constexpr std::size_t kMaxPatternLength = 256;
// Patterns are matched with backtracking; a handful of wildcards keeps that cheap.
constexpr std::size_t kMaxWildcards = 8;

// Adds "success": true to whatever fields the caller passes, such as the new rule id.
Response ok(json::object extra = {}) {
  extra["success"] = true;
  return json_ok(extra);
}

long long bounded(const json::object& body, std::string_view key, long long fallback, long long min,
                  long long max) {
  // A missing key takes the fallback, which must itself lie in min..max: an absent skip gives 0
  // and an absent count gives 1.
  long long value = optional_int(body, key).value_or(fallback);
  if (value < min || value > max) {
    throw bad_request(
        "\"" + std::string(key) + "\" must be " + std::to_string(min) + ".." + std::to_string(max),
        "VALIDATION_ERROR");
  }
  return value;
}

std::string checked_pattern(std::string pattern) {
  if (pattern.empty() || pattern.front() != '/' || pattern.size() > kMaxPatternLength ||
      static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*')) >
          kMaxWildcards * 2) {
    throw bad_request(
        "\"path\" must start with \"/\", be at most 256 characters long and hold at "
        "most 8 wildcards",
        "VALIDATION_ERROR");
  }
  return pattern;
}

std::string checked_method(std::optional<std::string> method) {
  // An absent, empty or "*" method gives an empty string, the same as giving no method. Any other
  // method is upper-cased, so "get" becomes "GET", and it is rejected if no HTTP verb has that
  // name.
  if (!method || method->empty() || *method == "*") return {};
  std::string upper = *method;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (http::string_to_verb(upper) == http::verb::unknown) {
    throw bad_request("Unknown method \"" + *method + "\"", "VALIDATION_ERROR");
  }
  return upper;
}

// A user id as given, or an e-mail address in lower case.
std::string checked_user(std::optional<std::string> user) {
  if (!user) return {};
  return user->find('@') != std::string::npos ? lowercase(*user) : *user;
}

RequestFault parse_rule(const json::object& in) {
  RequestFault rule;
  rule.path_pattern = checked_pattern(require_string(in, "path"));
  rule.method = checked_method(optional_string(in, "method"));
  rule.user = checked_user(optional_string(in, "user"));
  // The first non-empty value of user, user_id and email wins.
  if (rule.user.empty()) rule.user = checked_user(optional_string(in, "user_id"));
  if (rule.user.empty()) rule.user = checked_user(optional_string(in, "email"));
  // status is checked only when it is present and not null; then it must lie in 200..599, so 99
  // fails.
  if (auto* status = in.if_contains("status"); status && !status->is_null()) {
    rule.status = static_cast<int>(bounded(in, "status", 0, 200, 599));
  }
  const auto* body = in.if_contains("body");
  auto raw_body = optional_string(in, "raw_body");
  if (body && !body->is_null() && raw_body) {
    throw bad_request("Give \"body\" or \"raw_body\", not both", "VALIDATION_ERROR");
  }
  if (raw_body) {
    rule.body = std::move(*raw_body);
  } else if (body && !body->is_null()) {
    rule.body = json::serialize(*body);
  }
  rule.drop = optional_bool(in, "drop").value_or(false);
  rule.skip = static_cast<int>(bounded(in, "skip", 0, 0, 100000));
  rule.count = static_cast<int>(bounded(in, "count", 1, 1, 1000000));
  rule.delay_ms = static_cast<int>(bounded(in, "delay_ms", 0, 0, 120000));
  // The cross-field checks run after every field is read. A body needs a status, drop excludes a
  // status, and a rule with no status, drop or delay is rejected. A delay alone is allowed.
  if (rule.body && rule.status == 0) {
    throw bad_request("A \"body\" needs a \"status\"", "VALIDATION_ERROR");
  }
  if (rule.drop && rule.status != 0) {
    throw bad_request("A dropped request has no \"status\"", "VALIDATION_ERROR");
  }
  if (rule.status == 0 && !rule.drop && rule.delay_ms == 0) {
    throw bad_request("The rule does nothing: give \"status\", \"drop\" or \"delay_ms\"",
                      "VALIDATION_ERROR");
  }
  return rule;
}

// An absent or empty since means 0. "12a" fails because from_chars stops before the end, and "-1"
// parses but fails the sign check.
int64_t query_seq(const RequestContext& ctx) {
  auto text = ctx.query_value("since");
  if (!text || text->empty()) return 0;
  int64_t value = -1;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < 0) {
    throw bad_request("\"since\" must be a non-negative integer", "VALIDATION_ERROR");
  }
  return value;
}

}  // namespace

void register_fault_routes(Router& router, Services& services) {
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};

  // {"path", "method"?, "user"?, "status"?, "body"? | "raw_body"?, "drop"?, "skip"?, "count"?,
  // "delay_ms"?}: after `skip` matching requests, the next `count` are answered with `status`
  // and `body` (or cut off when `drop`), each after `delay_ms`. Without a status or drop the
  // matching requests only wait.
  router.post(
      "/__test/faults",
      [&services](RequestContext& ctx) {
        // The body is validated before the limit is checked, so a bad rule still gets its
        // validation error when 100 rules already exist.
        RequestFault rule = parse_rule(ctx.json_object());
        if (services.test.faults.size() >= kMaxRules) {
          throw bad_request("At most 100 rules; clear them first", "TOO_MANY_RULES");
        }
        int64_t id = services.test.faults.add(std::move(rule));
        return ok({{"id", id}});
      },
      test_only);

  router.get(
      "/__test/faults",
      [&services](RequestContext&) {
        return json_ok(json::object{{"faults", services.test.faults.to_json()}});
      },
      test_only);

  router.del(
      "/__test/faults",
      [&services](RequestContext&) {
        services.test.faults.clear();
        return ok();
      },
      test_only);
}

void register_request_log_routes(Router& router, Services& services) {
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};

  // ?since=<seq>&method=&path=<pattern>&user=<id or e-mail>: the logged requests after `since`,
  // oldest first, and the newest sequence number (pass it as `since` to see only what follows).
  router.get(
      "/__test/requests",
      [&services](RequestContext& ctx) {
        int64_t since = query_seq(ctx);
        std::string method = checked_method(ctx.query_value("method"));
        std::string path = ctx.query_value("path").value_or("");
        // A filter path must pass the same checks as a rule path, so it needs a leading slash.
        if (!path.empty()) path = checked_pattern(std::move(path));
        std::string user = checked_user(ctx.query_value("user"));
        json::object body;
        // last_seq is set in every answer, even when no request matches, so a caller can always
        // pass it back as since.
        body["requests"] = services.test.requests.select(since, method, path, user);
        body["last_seq"] = services.test.requests.last_seq();
        return json_ok(body);
      },
      test_only);

  router.del(
      "/__test/requests",
      [&services](RequestContext&) {
        services.test.requests.clear();
        return ok();
      },
      test_only);
}

}  // namespace nimbrel::service::test_mode
