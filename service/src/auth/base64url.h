#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service {

std::string base64url_encode(std::string_view bytes);
// Accepts unpadded base64url only (as JWTs use); nullopt on any other character.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace nimbrel::service
