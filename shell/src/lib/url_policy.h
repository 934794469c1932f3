#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// The parts of a URL that decide who may act on it. Hosts are lower case; a missing port is the
// scheme's default (-1 when the scheme has none).
struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

// The origin of an absolute hierarchical URL, or std::nullopt when the text does not parse
// strictly (no host, a non-numeric port, stray characters). Never a prefix match.
std::optional<Origin> ParseOrigin(std::string_view url);

// The scheme of a URL in lower case, or empty when the text has no valid scheme.
std::string SchemeOf(std::string_view url);

// Whether the page may hand this URL to the system's handler: only mail, telephone and web
// addresses, never files or other schemes.
bool IsOpenableUrl(std::string_view url);

// Whether `url` is a deep link of one of the product's schemes.
bool IsDeepLink(std::string_view url);

// Whether `uri` belongs to the origin exactly (scheme, host and port), for example whether a
// message comes from one of our own pages.
bool IsSameOrigin(std::string_view uri, std::string_view origin);

}  // namespace nimbrel
