#pragma once

#include <string_view>

namespace nimbrel {

// Whether the page may hand this URL to the system's handler: only mail, telephone and web
// addresses, never files or other schemes.
bool IsOpenableUrl(std::string_view url);

// Whether `url` is a deep link of one of the product's schemes.
bool IsDeepLink(std::string_view url);

// Whether `uri` belongs to the origin exactly (scheme, host and port), for example whether a
// message comes from one of our own pages.
bool IsSameOrigin(std::string_view uri, std::string_view origin);

}  // namespace nimbrel
