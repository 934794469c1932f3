#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::downloads {

// Where a browser client finds the desktop download manifest when no other address is set.
inline constexpr const char* kManifestPath = "/downloads/manifest.json";

// The desktop download manifest for clients running in a plain browser.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::downloads
