/*
 * Finds the per-user data folder through an injectable environment lookup, and creates it.
 * DataFolder only computes the path. EnsureDataFolder turns the empty path DataFolder returns when
 * no home is known into an error message.
 */
#include "lib/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "lib/config.h"

namespace nimbrel {

std::optional<std::string> ProcessEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path DataFolder(const EnvLookup& env) {
  std::filesystem::path base;
  // XDG_DATA_HOME is used only when it is set, non-empty and absolute; a relative value such as
  // "data" falls through to HOME.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    base = *xdg;
  } else {
    std::string home = env("HOME").value_or("");
    if (home.empty()) {
      // When HOME is unset or empty, the password entry of the real user id gives the home
      // directory.
      if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
      }
    }
    if (home.empty()) return {};
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / std::string(config::kIdentifier);
}

bool EnsureDataFolder(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) {
    error = "cannot determine the data folder (neither XDG_DATA_HOME nor HOME is usable)";
    return false;
  }
  std::error_code ec;
  const bool created = std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the data folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // Only a folder made by this call is narrowed to owner-only; an existing folder keeps its mode,
  // and a failed permissions call still returns true.
  if (created) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  return true;
}

}  // namespace nimbrel
