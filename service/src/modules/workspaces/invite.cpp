/*
 * Carries out one invitation: finds or creates the invited person's account, writes or keeps their
 * INVITED membership row, optionally revokes their earlier pending invitations, creates a fresh
 * token and posts a WORKSPACE_INVITATION notification to them. InviteOutcome turns the result into
 * the JSON the invite routes return.
 */
#include "modules/workspaces/invite.h"

#include "core/http_error.h"
#include "core/url.h"
#include "modules/idp/identity.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/routes.h"

namespace nimbrel::service::workspaces {

json::object InviteOutcome::to_json() const {
  json::object o = created.invitation.to_json();
  o["user_id"] = person.id;
  // No mail goes out from the stand-in: whoever invites receives the link to pass on.
  o["token"] = created.token;
  // The token is percent-encoded so the join path survives as a query value.
  o["join_path"] = "/join?token=" + percent_encode(created.token);
  return o;
}

namespace {

// The invited person's feed shows the invitation (once they have signed in to read it).
void announce_invitation(Services& services, WorkspaceStore& store, const InviteRequest& r,
                         const std::string& person_id) {
  // A missing inviter or workspace gives an empty name in the notification rather than an error.
  auto inviter = services.users.find_by_id(r.invited_by);
  auto workspace = store.find_workspace(r.workspace_id);
  NotificationDraft draft;
  draft.user_id = person_id;
  draft.type = "WORKSPACE_INVITATION";
  draft.workspace_id = r.workspace_id;
  draft.entity_id = r.workspace_id;
  draft.entity_type = "workspace";
  draft.actor_id = "user:" + r.invited_by;
  draft.meta = json::object{{"inviter_name", inviter ? inviter->name : ""},
                            {"inviter_id", r.invited_by},
                            {"workspace_name", workspace ? workspace->name : ""}};
  services.notify(std::move(draft));
}

}  // namespace

InviteOutcome invite_person(Services& services, WorkspaceStore& store, const InviteRequest& r) {
  auto person = services.users.find_by_email(r.email);
  // An unknown address gets an account at once, built from the identity provider's record for that
  // e-mail.
  if (!person) {
    idp::Identity id = idp::identity_for_email(services.users, r.email);
    person = services.users.create(id.sub, id.email, id.name, id.picture);
  }
  auto existing = store.membership(r.workspace_id, person->id);
  if (existing && existing->active()) {
    throw HttpError(http::status::conflict, "ALREADY_MEMBER",
                    r.email + " is already a member of this workspace");
  }
  std::string role = r.role;
  // With replace_earlier false, an existing INVITED row is left as it is, and the new invitation
  // carries that row's role instead of the requested one.
  if (existing && existing->status == kInvited && !r.replace_earlier) {
    role = existing->role;
  } else {
    std::string visibility =
        r.visibility.value_or(existing ? existing->visibility : std::string(kPublic));
    if (role_requires_public(role)) visibility = kPublic;
    store.put_member(r.workspace_id, person->id, role, visibility, kInvited);
  }
  // Earlier links are revoked before the new one is created, so the new token is never among those
  // revoked.
  if (r.replace_earlier) store.revoke_pending_invitations(r.workspace_id, r.email);
  NewInvitation created =
      store.create_invitation(r.workspace_id, r.email, role, r.invited_by, kInvitationLifetime);
  announce_invitation(services, store, r, person->id);
  return InviteOutcome{std::move(*person), std::move(created)};
}

}  // namespace nimbrel::service::workspaces
