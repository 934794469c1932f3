#pragma once

#include <string_view>

#include "core/net.h"
#include "core/settings.h"

namespace nimbrel::service {

// Whether a request's Host header names this server: the address and port the connection
// arrived at ("localhost" too when that address is a loopback one), an `allowed_hosts` entry,
// or the host of the configured issuer or public address. A browser always sends the name the page used, so
// a page on a foreign name that was made to resolve to this machine is refused here.
bool host_allowed(std::string_view host_header, const tcp::endpoint& local,
                  const Settings& settings);

}  // namespace nimbrel::service
