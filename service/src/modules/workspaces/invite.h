#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/services.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::workspaces {

struct InviteRequest {
  std::string workspace_id;
  std::string email;  // lower case
  std::string role;
  std::optional<std::string> visibility;  // nullopt: as before, else public
  std::string invited_by;
  // An admin's new invitation replaces the person's earlier links; one that comes with a shared
  // room sits beside them and leaves the role of an earlier invitation alone.
  bool replace_earlier = true;
};

struct InviteOutcome {
  UserRecord person;
  NewInvitation created;
  json::object to_json() const;  // the invitation with its token and join path
};

// The person gets an account at once (so member lists can show them as invited) and a membership
// row in state INVITED; the token is what turns it into a membership. The caller holds a
// transaction and has decided who may invite whom. 409 ALREADY_MEMBER for an active member.
InviteOutcome invite_person(Services& services, WorkspaceStore& store, const InviteRequest& r);

}  // namespace nimbrel::service::workspaces
