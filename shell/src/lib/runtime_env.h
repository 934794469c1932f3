#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Deployment settings the client accepts from the host at run time: the client's ENV fields and
// the settings only sign-in reads (the previous tenant's domain, for moving stored accounts over,
// and the privacy policy's address).
inline constexpr std::array<std::string_view, 13> kRuntimeEnvKeys = {"apiUrl",
                                                                     "appUrl",
                                                                     "appStage",
                                                                     "auth0Domain",
                                                                     "auth0ClientId",
                                                                     "auth0Audience",
                                                                     "apiVersion",
                                                                     "sentryDsn",
                                                                     "sentryTracesSampleRate",
                                                                     "internalEmailDomain",
                                                                     "desktopDownloadsManifestUrl",
                                                                     "auth0PreviousDomain",
                                                                     "privacyPolicyUrl"};

// Name of the environment variable that points at a JSON file of overrides.
inline constexpr const char* kEnvFileVariable = "NIMBREL_ENV_FILE";

struct RuntimeEnv {
  std::map<std::string, std::string> values;
  // One line per ignored source or entry, for stderr; a bad override never stops the app.
  std::vector<std::string> problems;
};

// Applies a JSON object of string settings; `source` names it in problem reports. Unknown keys
// and non-string values are skipped one by one; text that is not a JSON object is skipped whole.
void ApplyEnvJson(std::string_view json_text, std::string_view source, RuntimeEnv& env);

// Applies one `KEY=VALUE` command-line entry.
void ApplyEnvArgument(std::string_view entry, RuntimeEnv& env);

// Sources in order, later wins per key: the file named by NIMBREL_ENV_FILE, then each --env entry.
RuntimeEnv ResolveRuntimeEnv(const std::optional<std::string>& env_file,
                             const std::vector<std::string>& env_arguments);

bool IsRuntimeEnvKey(std::string_view key);

}  // namespace nimbrel
