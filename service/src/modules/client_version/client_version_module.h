/*
 * Declares the route registration of the client-version answer.
 */
#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::client_version {

void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::client_version
