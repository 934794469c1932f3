#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::seed {

// Registers the "demo" data set and serves the demo people's avatars under /static/avatars/.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::seed
