#include "modules/client_version/client_version_module.h"

#include "core/request_context.h"

namespace nimbrel::service::client_version {

void register_routes(Router& router, Services& services) {
  // The same answer with or without a token: the update prompt must work before sign-in.
  router.get("/api/client-version",
             [&services](RequestContext&) {
               json::object body;
               body["data"] = services.settings.client_version;
               return json_ok(body);
             },
             {.auth = Auth::optional});
}

}  // namespace nimbrel::service::client_version
