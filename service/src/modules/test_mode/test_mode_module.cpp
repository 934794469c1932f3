#include "modules/test_mode/test_mode_module.h"

#include "core/request_context.h"
#include "modules/test_mode/request_switches.h"

namespace nimbrel::service::test_mode {

namespace {
Response ok() {
  json::object body;
  body["success"] = true;
  return json_ok(body);
}
}  // namespace

void register_routes(Router& router, Services& services) {
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};

  // {"email": "...", "fault": "email_claim_missing" | "session_ended"}; "sub" may replace "email".
  router.post(
      "/__test/auth-fault",
      [&services](RequestContext& ctx) {
        json::object body = ctx.json_object();
        auto email = optional_string(body, "email");
        auto sub = optional_string(body, "sub");
        std::string fault = require_string(body, "fault");
        if (!email && !sub) throw bad_request("Give \"email\" or \"sub\"", "VALIDATION_ERROR");
        AuthFault f;
        if (fault == "email_claim_missing") {
          f = AuthFault::email_claim_missing;
        } else if (fault == "session_ended") {
          f = AuthFault::session_ended;
        } else {
          throw bad_request("Unknown fault \"" + fault + "\"", "VALIDATION_ERROR");
        }
        services.test.next_auth_fault[email ? lowercase(*email) : *sub] = f;
        return ok();
      },
      test_only);

  // {"ms": N}; 0 turns the delay off.
  router.post(
      "/__test/delay",
      [&services](RequestContext& ctx) {
        auto ms = optional_int(ctx.json_object(), "ms").value_or(0);
        if (ms < 0 || ms > 120000)
          throw bad_request("\"ms\" must be 0..120000", "VALIDATION_ERROR");
        services.test.delay_ms = static_cast<int>(ms);
        return ok();
      },
      test_only);

  // {"count": N (default 1), "kind": "gateway" (default) | "stream"}: the next N ticket requests
  // of that kind fail with 503. Each kind has its own counter, so a failing gateway ticket never
  // takes a failure meant for the notification stream, or the other way round.
  router.post(
      "/__test/fail-next-ticket",
      [&services](RequestContext& ctx) {
        json::object body = ctx.json_object();
        auto count = optional_int(body, "count").value_or(1);
        if (count < 0 || count > 1000)
          throw bad_request("\"count\" must be 0..1000", "VALIDATION_ERROR");
        std::string kind = optional_string(body, "kind").value_or("gateway");
        if (kind == "gateway") {
          services.test.fail_next_gateway_tickets = static_cast<int>(count);
        } else if (kind == "stream") {
          services.test.fail_next_stream_tickets = static_cast<int>(count);
        } else {
          throw bad_request("\"kind\" must be \"gateway\" or \"stream\"", "VALIDATION_ERROR");
        }
        return ok();
      },
      test_only);

  register_fault_routes(router, services);
  register_request_log_routes(router, services);

  // {"seconds": N}: moves the service clock forward, to expire codes, tokens and tickets.
  router.post(
      "/__test/clock/advance",
      [&services](RequestContext& ctx) {
        auto seconds = optional_int(ctx.json_object(), "seconds").value_or(0);
        if (seconds < 0 || seconds > 365LL * 24 * 3600) {
          throw bad_request("\"seconds\" must be 0..31536000", "VALIDATION_ERROR");
        }
        services.clock.advance(std::chrono::seconds(seconds));
        return ok();
      },
      test_only);

  // Answers with the given status (400..599), whatever the method, query or headers: a stand-in
  // for a failing upstream when testing how clients report failed requests.
  const auto status_answer = [](RequestContext& ctx) {
    const std::string& text = ctx.param("code");
    int code = 0;
    if (text.size() == 3 && text.find_first_not_of("0123456789") == std::string::npos) {
      code = std::stoi(text);
    }
    if (code < 400 || code > 599)
      throw bad_request("The status must be 400..599", "VALIDATION_ERROR");
    return json_error(static_cast<http::status>(code), "TEST_STATUS",
                      "Answered with " + text + " on request");
  };
  router.get("/__test/status/{code}", status_answer, test_only);
  router.post("/__test/status/{code}", status_answer, test_only);

  router.post(
      "/__test/reset",
      [&services](RequestContext&) {
        RequestLog log = std::move(services.test.requests);
        log.clear();
        services.test = TestSwitches{};
        services.test.requests = std::move(log);
        return ok();
      },
      test_only);
}

}  // namespace nimbrel::service::test_mode
