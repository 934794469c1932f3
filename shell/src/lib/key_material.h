#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

inline constexpr std::size_t kStorageKeyBytes = 32;

// Base64 of kStorageKeyBytes bytes from the kernel's random source; std::nullopt only when the
// kernel cannot give randomness.
std::optional<std::string> NewStorageKey();

// Whether `text` is exactly the canonical base64 of kStorageKeyBytes bytes.
bool IsValidStorageKey(std::string_view text);

}  // namespace nimbrel
