#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nimbrel {

// Media type for a served asset: by the key's extension first, then by the content's signature,
// else "application/octet-stream".
std::string_view ContentTypeFor(std::string_view key, std::span<const std::uint8_t> content);

// Whether a media type is text that should carry a charset parameter.
bool IsTextType(std::string_view content_type);

}  // namespace nimbrel
