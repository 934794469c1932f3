/*
 * Wires the workspaces module into the service: one WorkspaceStore is shared by all three route
 * groups and by the two membership callbacks placed on Services, which other modules call.
 */
#include "modules/workspaces/workspaces_module.h"

#include <memory>

#include "modules/workspaces/routes.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::workspaces {

void register_routes(Router& router, Services& services) {
  // A shared_ptr, so the callbacks and route handlers keep the store alive after this function
  // returns.
  auto store = std::make_shared<WorkspaceStore>(services.db, services.clock);
  services.is_workspace_member = [store](std::string_view user_id, std::string_view workspace_id) {
    return store->is_member(user_id, workspace_id);
  };
  services.can_post = [store](std::string_view user_id, std::string_view workspace_id) {
    return store->can_post(user_id, workspace_id);
  };
  register_workspace_routes(router, services, store);
  register_member_routes(router, services, store);
  register_invitation_routes(router, services, store);
}

}  // namespace nimbrel::service::workspaces
