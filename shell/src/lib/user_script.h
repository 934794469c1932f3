#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nimbrel {

// The script the shell runs at document start on its own pages, before any client script: the
// frozen run-time settings as window.__RUNTIME_ENV__ and the host call entry
// window.__NIMBREL_HOST__.invoke(op, args) → Promise.
// `bridge_token` authenticates the script's host calls (see BridgeRouter).
// `post_expression` comes from the platform (see Platform::BridgePostExpression).
std::string BuildDocumentStartScript(const std::map<std::string, std::string>& runtime_env,
                                     std::string_view post_expression,
                                     std::string_view bridge_token);

// A fresh unguessable token for one process's host calls.
std::string NewBridgeToken();

}  // namespace nimbrel
