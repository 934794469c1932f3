#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::workspaces {

// Workspaces, membership and invitations under "/api/users/...". Also answers the services'
// membership questions (is_workspace_member, can_post) for the other modules.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::workspaces
