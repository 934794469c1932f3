#pragma once

namespace nimbrel::service {

class Router;
struct Services;

// Registers every module's routes, tables and hooks. The one list of modules in the service.
void register_all_modules(Router& router, Services& services);

}  // namespace nimbrel::service
