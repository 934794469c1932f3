#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nimbrel {

// The storage key kept in a plain file where no keyring can be reached: `folder` (made 0700)
// holds "storage-key" (0600). A missing or unreadable-as-key file gets a fresh key; the old
// content is replaced. std::nullopt with `error` set when the folder or file cannot be written.
std::optional<std::string> LoadOrCreateKeyFile(const std::filesystem::path& folder,
                                               std::string& error);

// The key in the file if there is a valid one, without creating anything.
std::optional<std::string> ReadKeyFile(const std::filesystem::path& folder);

// Removes the file (after its key moved into the keyring).
void RemoveKeyFile(const std::filesystem::path& folder);

inline constexpr const char* kKeyFileName = "storage-key";

}  // namespace nimbrel
