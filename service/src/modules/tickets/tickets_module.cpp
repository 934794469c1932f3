/*
 * Registers the two routes that hand out short-lived tickets: one bound to a user and a workspace
 * for the realtime connection, one bound only to the user for the notification stream. Each
 * handler resolves the signed-in user, passes through a failure countdown that can force a 503,
 * then asks services.tickets for a ticket of the matching kind and answers {"ticket": ...}.
 */
#include "modules/tickets/tickets_module.h"

#include "core/ids.h"
#include "core/request_context.h"

namespace nimbrel::service::tickets {

namespace {

// Each call with a positive count uses up one forced failure: a count of 2 makes the next two
// calls throw 503 TICKET_UNAVAILABLE and the third pass; zero or below never throws.
void maybe_fail_for_test(int& fail_next) {
  if (fail_next > 0) {
    --fail_next;
    throw HttpError(http::status::service_unavailable, "TICKET_UNAVAILABLE",
                    "Ticket service temporarily unavailable");
  }
}

Response ticket_answer(std::string ticket) {
  json::object body;
  body["ticket"] = std::move(ticket);
  return json_ok(body);
}

}  // namespace

void register_routes(Router& router, Services& services) {
  router.get("/api/workspaces/{workspace_id}/realtime/ticket", [&services](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    const std::string& workspace_id = ctx.param("workspace_id");
    // The countdown runs before the membership check, so a counted request answers 503 even for a
    // non-member or a malformed id.
    maybe_fail_for_test(services.test.fail_next_gateway_tickets);
    // is_uuid is tested first, so a malformed id never reaches the membership lookup and answers
    // the same 403 as a non-member.
    if (!is_uuid(workspace_id) || !services.is_workspace_member(user.id, workspace_id)) {
      // The client stops reconnecting on exactly this text.
      throw HttpError(http::status::forbidden, "NOT_A_MEMBER", "Not a member of this workspace");
    }
    return ticket_answer(services.tickets.issue(kRealtimeTicket, user.id, workspace_id));
  });

  router.post("/api/notifications/sse/ticket", [&services](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    maybe_fail_for_test(services.test.fail_next_stream_tickets);
    return ticket_answer(services.tickets.issue(kSseTicket, user.id));
  });
}

}  // namespace nimbrel::service::tickets
