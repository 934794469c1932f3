#pragma once

#include <chrono>
#include <memory>

#include "core/router.h"
#include "core/services.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::workspaces {

inline constexpr std::chrono::seconds kInvitationLifetime = std::chrono::hours(24 * 7);

// Listing, switching, renaming, domain settings, leaving and onboarding.
void register_workspace_routes(Router& router, Services& services,
                               std::shared_ptr<WorkspaceStore> store);
// The active workspace's member list and the administration of single members.
void register_member_routes(Router& router, Services& services,
                            std::shared_ptr<WorkspaceStore> store);
// Creating, looking up and accepting invitations.
void register_invitation_routes(Router& router, Services& services,
                                std::shared_ptr<WorkspaceStore> store);

// Domain auto-admission, then a personal workspace for someone who would otherwise have none.
// True when that personal workspace was created now.
bool provision(Services& services, WorkspaceStore& store, const UserRecord& user);

}  // namespace nimbrel::service::workspaces
