/*
 * Builds the process-wide context from the embedded asset table and the environment inputs. A
 * malformed table or one without an entry page is rejected first. The environment is then
 * resolved, and the content policy, a new bridge token and the document-start script are derived
 * from it. The window icon is attached only when the logo decodes.
 */
#include "lib/static_context.h"

#include "lib/asset_lookup.h"
#include "lib/config.h"
#include "lib/csp.h"
#include "lib/user_script.h"

namespace nimbrel {

ContextResult BuildStaticContext(const ContextInputs& inputs) {
  ContextResult result;
  // Either failure returns an empty context with an error text, which RunShell turns into
  // kExitContextFailed.
  if (!inputs.assets.IsWellFormed()) {
    result.error = "the embedded asset table is malformed";
    return result;
  }
  if (inputs.assets.Find(kEntryPage) == nullptr) {
    result.error = "the embedded asset table has no entry page";
    return result;
  }
  RuntimeEnv env = ResolveRuntimeEnv(inputs.env_file, inputs.env_arguments);
  const CspOrigins origins = CspOriginsFor(env);
  std::string policy = BuildContentSecurityPolicy(origins);
  std::string token = NewBridgeToken();
  std::string script = BuildDocumentStartScript(env.values, inputs.bridge_post_expression, token);
  platform::WindowSpec window = config::MainWindow();
  // A build without the logo still runs, with the desktop's generic icon.
  if (const AssetEntry* logo = inputs.assets.Find(config::kWindowIconAsset)) {
    if (auto png = DecodeAsset(inputs.assets, *logo)) window.icon_png = std::move(*png);
  }
  result.context.emplace(StaticContext{inputs.assets, std::move(env), std::move(policy),
                                       std::move(script), std::move(token), std::move(window)});
  return result;
}

}  // namespace nimbrel
