#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::documents {

// Static documents the client links to (the sign-in screen's terms).
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::documents
