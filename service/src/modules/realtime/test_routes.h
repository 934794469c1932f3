#pragma once

#include <memory>

namespace nimbrel::service {
class Router;
}

namespace nimbrel::service::realtime {

class Gateway;

// /__test/realtime/…: fault switches for the client's reconnection tests, a publish endpoint for
// streams that no module feeds yet, and direct tickets for load tests. The router serves them
// only in test mode and only to loopback peers.
void register_test_routes(Router& router, std::shared_ptr<Gateway> gateway);

}  // namespace nimbrel::service::realtime
