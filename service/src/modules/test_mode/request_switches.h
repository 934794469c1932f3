#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::test_mode {

// /__test/faults: rules that fail, delay or cut off matching requests.
void register_fault_routes(Router& router, Services& services);
// /__test/requests: the log of recent requests, for tests that check what a client sent.
void register_request_log_routes(Router& router, Services& services);

}  // namespace nimbrel::service::test_mode
