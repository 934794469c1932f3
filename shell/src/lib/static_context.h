#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/asset_table.h"
#include "lib/runtime_env.h"
#include "platform/window.h"

namespace nimbrel {

// Everything the shell derives before it creates the application, fixed for the process's life.
struct StaticContext {
  AssetTable assets;
  RuntimeEnv env;
  std::string content_security_policy;
  std::string document_start_script;
  std::string bridge_token;
  platform::WindowSpec main_window;
};

struct ContextInputs {
  AssetTable assets;
  std::optional<std::string> env_file;
  std::vector<std::string> env_arguments;
  std::string bridge_post_expression;
};

struct ContextResult {
  std::optional<StaticContext> context;
  std::string error;
};

// Checks the embedded table and resolves the run-time settings. A table that is malformed or has
// no entry page is a build fault and fails the context.
ContextResult BuildStaticContext(const ContextInputs& inputs);

}  // namespace nimbrel
