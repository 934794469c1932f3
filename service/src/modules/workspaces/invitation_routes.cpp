/*
 * Serves workspace invitations: single and batch invites by admins, reading an invitation by its
 * token, and accepting it. An invite goes parse_invitation, then require_admin, then invite, which
 * applies the owner rule and runs invite_person inside a transaction. Accepting makes the user's
 * membership row active, marks the invitation accepted, then runs every invitation_accepted hook
 * to find a room for the client to open.
 */
#include "core/request_context.h"
#include "core/url.h"
#include "modules/idp/identity.h"
#include "modules/workspaces/access.h"
#include "modules/workspaces/invite.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/routes.h"

namespace nimbrel::service::workspaces {

namespace {

// Shared by both batch body forms; the emails form is also capped through require_string_array.
constexpr std::size_t kMaxBatchInvitations = 100;

struct InvitationRequest {
  std::string email;
  std::string role;
};

// The e-mail is lower-cased before validation and storage, which is what lets acceptance compare
// it with the signed-in user's lower-cased address. An absent or null role falls back to
// default_role.
InvitationRequest parse_invitation(const json::object& in, std::string_view default_role) {
  InvitationRequest r;
  r.email = lowercase(require_string(in, "email"));
  if (!idp::is_plausible_email(r.email)) {
    throw bad_request("Invalid e-mail address", "INVALID_EMAIL");
  }
  r.role = optional_role(in).value_or(std::string(default_role));
  return r;
}

json::object invite(Services& services, WorkspaceStore& store, const Actor& actor,
                    const InvitationRequest& r) {
  // Only owners may hand out the owner role; this is checked before any write.
  if (r.role == kOwner && actor.membership.role != kOwner) {
    throw forbidden("Only owners can invite owners", "CANNOT_GRANT_OWNER");
  }
  Transaction tx(services.db);
  InviteOutcome outcome = invite_person(
      services, store,
      InviteRequest{actor.workspace.id, r.email, r.role, std::nullopt, actor.user.id, true});
  // Commit is reached only when invite_person returns; its HttpErrors propagate to the caller.
  tx.commit();
  return outcome.to_json();
}

// Acceptance wins over expiry, so an accepted invitation past its end still reads "accepted"; an
// expiry equal to now counts as expired.
std::string invitation_state(const Invitation& inv, TimePoint now) {
  if (inv.accepted_at) return "accepted";
  if (inv.expires_at <= now) return "expired";
  return "pending";
}

Invitation require_invitation(WorkspaceStore& store, std::string_view token) {
  // An empty token or one over 512 characters answers 404 without a store lookup.
  auto inv =
      token.empty() || token.size() > 512 ? std::nullopt : store.find_invitation_by_token(token);
  if (!inv) throw not_found("Invitation not found", "INVITATION_NOT_FOUND");
  return *inv;
}

}  // namespace

void register_invitation_routes(Router& router, Services& services,
                                std::shared_ptr<WorkspaceStore> store) {
  router.post("/api/users/workspaces/{workspace_id}/invitations",
              [&services, store](RequestContext& ctx) {
                UserRecord user = ctx.require_user();
                json::object in = ctx.json_object();
                // The body is parsed before the admin check, so a malformed request gets 400
                // whatever the caller's rights.
                InvitationRequest r = parse_invitation(in, kMember);
                Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
                json::object body;
                body["success"] = true;
                body["invitation"] = invite(services, *store, actor, r);
                return json_ok(body);
              });

  // Accepts {"invitations": [{"email", "role"}, ...]} or {"emails": [...], "role"}. Each entry
  // succeeds or fails on its own; failures are listed with their code.
  router.post("/api/users/workspaces/{workspace_id}/invitations/batch", [&services, store](
                                                                            RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    std::vector<json::object> entries;
    // When both "invitations" and "emails" are sent, only "invitations" is read.
    if (in.contains("invitations")) {
      auto* list = in.if_contains("invitations");
      if (!list->is_array()) {
        throw bad_request("Field \"invitations\" must be an array", "VALIDATION_ERROR");
      }
      for (const auto& item : list->as_array()) {
        if (!item.is_object()) {
          throw bad_request("Each invitation must be an object", "VALIDATION_ERROR");
        }
        entries.push_back(item.as_object());
      }
    } else {
      // The one role, if given, applies to every e-mail; otherwise each entry falls back to the
      // member role.
      auto role = optional_role(in);
      for (auto& email : require_string_array(in, "emails", kMaxBatchInvitations)) {
        json::object e{{"email", email}};
        if (role) e["role"] = *role;
        entries.push_back(std::move(e));
      }
    }
    // Covers the invitations form, which has no cap of its own: 101 objects answer 400
    // VALIDATION_ERROR, as does an empty list.
    if (entries.empty() || entries.size() > kMaxBatchInvitations) {
      throw bad_request("Send between 1 and 100 invitations", "VALIDATION_ERROR");
    }
    Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
    json::array done;
    json::array failed;
    // Each entry runs its own transaction, so earlier successes stay committed when a later entry
    // fails. Only HttpError is caught; any other exception ends the whole request.
    for (const auto& entry : entries) {
      try {
        done.push_back(invite(services, *store, actor, parse_invitation(entry, kMember)));
      } catch (const HttpError& e) {
        // The e-mail is echoed only when the entry held a string there; otherwise the failure
        // carries null.
        auto* email = entry.if_contains("email");
        failed.push_back(
            json::object{{"email", email && email->is_string() ? *email : json::value()},
                         {"code", e.code()},
                         {"error", e.what()}});
      }
    }
    json::object body;
    // One failure makes success false even when other invitations were created.
    body["success"] = failed.empty();
    body["invitations"] = std::move(done);
    body["failed"] = std::move(failed);
    return json_ok(body);
  });

  router.get("/api/users/invitations/{token}", [&services, store](RequestContext& ctx) {
    // Any signed-in user may read an invitation by its token; the address is not checked here,
    // only on acceptance.
    ctx.require_user();
    Invitation inv = require_invitation(*store, ctx.param("token"));
    auto workspace = store->find_workspace(inv.workspace_id);
    json::object o = inv.to_json();
    // The workspace may no longer exist, in which case the name is null.
    o["workspace_name"] = workspace ? json::value(workspace->name) : json::value();
    o["status"] = invitation_state(inv, services.clock.now());
    return json_ok(json::object{{"invitation", std::move(o)}});
  });

  router.post("/api/users/invitations/{token}/accept", [&services, store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    Invitation inv = require_invitation(*store, ctx.param("token"));
    if (lowercase(user.email) != inv.email) {
      throw forbidden("This invitation was sent to another e-mail address",
                      "INVITATION_EMAIL_MISMATCH");
    }
    auto current = store->membership(inv.workspace_id, user.id);
    bool member = current && current->active();
    // already covers both an active member and an invitation accepted before, and it skips the
    // expiry check below.
    bool already = member || inv.accepted_at.has_value();
    if (!already && inv.expires_at <= services.clock.now()) {
      throw HttpError(http::status::gone, "INVITATION_EXPIRED", "This invitation has expired");
    }
    // Accepted once but no longer an active member, for example removed afterwards: 410
    // INVITATION_USED.
    if (inv.accepted_at && !member) {
      // Accepted once, then left or removed: the link does not bring them back.
      throw HttpError(http::status::gone, "INVITATION_USED", "This invitation was already used");
    }
    if (!already) {
      Transaction tx(services.db);
      // The row may carry a role changed by an admin after the invitation was sent.
      std::string role = current && current->status == kInvited ? current->role : inv.role;
      // Visibility is kept from any existing row, else public, and forced to public when the role
      // requires it.
      std::string visibility = current ? current->visibility : std::string(kPublic);
      if (role_requires_public(role)) visibility = kPublic;
      store->put_member(inv.workspace_id, user.id, role, visibility, kActive);
      store->mark_invitation_accepted(inv.id, user.id);
      tx.commit();
    }
    // An invitation that came with a room (someone shared a conversation) leads into it.
    std::optional<std::string> channel_id;
    // Hooks run even when already is true, and every hook runs; the first room returned is the one
    // the client is sent.
    for (const auto& hook : services.invitation_accepted) {
      auto room = hook(inv.id, inv.workspace_id, user.id);
      if (room && !channel_id) channel_id = std::move(room);
    }
    json::object body;
    body["success"] = true;
    body["workspace_id"] = inv.workspace_id;
    body["channel_id"] = channel_id ? json::value(*channel_id) : json::value();
    body["already_accepted"] = already;
    return json_ok(body);
  });
}

}  // namespace nimbrel::service::workspaces
