#pragma once

namespace nimbrel::service {
class Router;
struct Services;
}  // namespace nimbrel::service

namespace nimbrel::service::realtime {

class Gateway;

// The gateway socket at /ws/gateway/ (and its versioned twin) plus its test-mode fault switches.
void register_routes(Router& router, Services& services);

// The gateway of a running service, for modules that publish events or handle a stream kind.
// Throws std::logic_error when the realtime module has not been registered on `services` yet.
Gateway& gateway(const Services& services);

}  // namespace nimbrel::service::realtime
