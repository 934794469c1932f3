#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::error_reports {

// Accepts the error-report envelopes clients send to a DSN that points at this service, and keeps
// them for tests to read back (GET /__test/error-reports, DELETE to clear; test mode only).
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::error_reports
