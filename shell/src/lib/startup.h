#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "lib/asset_table.h"
#include "lib/data_folder.h"
#include "lib/static_context.h"
#include "platform/application.h"

namespace nimbrel {

enum ExitCode : int {
  kExitOk = 0,
  kExitRunFailed = 1,
  kExitNoDisplay = 2,
  kExitThreadFailed = 3,
  kExitContextFailed = 4,
};

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

// Runs `body` on a new thread with the given stack size and waits for it to finish. False when
// the thread cannot be created (then `body` never runs).
using ThreadRunner =
    std::function<bool(std::size_t stack_bytes, const std::function<void()>& body)>;
bool RunOnThreadWithStack(std::size_t stack_bytes, const std::function<void()>& body);

// What start-up needs from outside; tests replace single pieces to reach the failure paths.
struct StartupDeps {
  std::function<AssetTable()> assets = EmbeddedAssetTable;
  ThreadRunner run_thread = RunOnThreadWithStack;
  std::function<ContextResult(const ContextInputs&)> build_context = BuildStaticContext;
  EnvLookup env = ProcessEnv;
  std::ostream* log = nullptr;  // std::cerr when null
};

// The shell's start-up routine; returns the process exit code once the application has ended.
// `argv` includes the program name.
int RunShell(platform::Platform& platform, const std::vector<std::string>& argv,
             const StartupDeps& deps = {});

}  // namespace nimbrel
