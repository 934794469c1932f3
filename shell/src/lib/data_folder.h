#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nimbrel {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Reads the process environment.
std::optional<std::string> ProcessEnv(const char* name);

// The per-user data folder: $XDG_DATA_HOME (when absolute, as the XDG rules require) or
// ~/.local/share, plus the application identifier. Empty when no home can be determined.
std::filesystem::path DataFolder(const EnvLookup& env = ProcessEnv);

// Creates the folder, private to the user. False with `error` set on failure.
bool EnsureDataFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace nimbrel
