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
  o["join_path"] = "/join?token=" + percent_encode(created.token);
  return o;
}

InviteOutcome invite_person(Services& services, WorkspaceStore& store, const InviteRequest& r) {
  auto person = services.users.find_by_email(r.email);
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
  if (existing && existing->status == kInvited && !r.replace_earlier) {
    role = existing->role;
  } else {
    std::string visibility =
        r.visibility.value_or(existing ? existing->visibility : std::string(kPublic));
    if (role_requires_public(role)) visibility = kPublic;
    store.put_member(r.workspace_id, person->id, role, visibility, kInvited);
  }
  if (r.replace_earlier) store.revoke_pending_invitations(r.workspace_id, r.email);
  NewInvitation created =
      store.create_invitation(r.workspace_id, r.email, role, r.invited_by, kInvitationLifetime);
  return InviteOutcome{std::move(*person), std::move(created)};
}

}  // namespace nimbrel::service::workspaces
