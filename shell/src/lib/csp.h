#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/runtime_env.h"

namespace nimbrel {

// Origins the client's pages may reach beyond their own.
struct CspOrigins {
  std::string api = "http://127.0.0.1:3000";
  std::string api_socket = "ws://127.0.0.1:3000";
  std::string identity_provider = "http://127.0.0.1:3000";
  // Error reporting, when a DSN is configured.
  std::optional<std::string> error_reporting;
};

// "scheme://host[:port]" of an http(s) URL, or std::nullopt when the text is not one. Strict on
// purpose: the result is pasted into a policy header, so nothing but an origin may pass.
std::optional<std::string> WebOrigin(std::string_view url);

// The WebSocket origin matching a web origin (http → ws, https → wss).
std::string SocketOrigin(std::string_view web_origin);

// Origins from the effective run-time settings; unusable values are reported in `env.problems`
// and leave the default in place.
CspOrigins CspOriginsFor(RuntimeEnv& env);

std::string BuildContentSecurityPolicy(const CspOrigins& origins);

}  // namespace nimbrel
