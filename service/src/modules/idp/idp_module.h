/*
 * Declares the entry point that adds the identity provider's routes to a router.
 */
#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::idp {

void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::idp
