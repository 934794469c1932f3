/*
 * Registers each module's routes on one Router with the shared Services, one call per module in a
 * fixed order.
 */
#include "modules/modules.h"

#include "modules/client_version/client_version_module.h"
#include "modules/documents/documents_module.h"
#include "modules/downloads/downloads_module.h"
#include "modules/error_reports/error_reports_module.h"
#include "modules/idp/idp_module.h"
#include "modules/messages/messages_module.h"
#include "modules/notifications/notifications_module.h"
#include "modules/realtime/realtime_module.h"
#include "modules/rooms/rooms_module.h"
#include "modules/seed/seed_module.h"
#include "modules/test_mode/test_mode_module.h"
#include "modules/tickets/tickets_module.h"
#include "modules/users/users_module.h"
#include "modules/workspaces/workspaces_module.h"

namespace nimbrel::service {

void register_all_modules(Router& router, Services& services) {
  idp::register_routes(router, services);
  users::register_routes(router, services);
  workspaces::register_routes(router, services);
  seed::register_routes(router, services);
  client_version::register_routes(router, services);
  downloads::register_routes(router, services);
  documents::register_routes(router, services);
  error_reports::register_routes(router, services);
  tickets::register_routes(router, services);
  // realtime and rooms are registered before messages, whose module needs both registered first;
  // moving either below it breaks that requirement.
  realtime::register_routes(router, services);
  rooms::register_routes(router, services);
  messages::register_routes(router, services);
  notifications::register_routes(router, services);
  test_mode::register_routes(router, services);
}

}  // namespace nimbrel::service
