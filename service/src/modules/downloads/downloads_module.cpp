#include "modules/downloads/downloads_module.h"

#include "core/request_context.h"

namespace nimbrel::service::downloads {

void register_routes(Router& router, Services& services) {
  // Public: the sign-in screen offers the downloads before anyone has a token.
  router.get(kManifestPath,
             [&services](RequestContext&) { return json_ok(services.settings.desktop_downloads); },
             {.auth = Auth::none});
}

}  // namespace nimbrel::service::downloads
