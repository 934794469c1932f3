#include "lib/url_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "lib/config.h"

namespace nimbrel {
namespace {

// Scheme of a URL in lower case, or empty when the text has no valid scheme.
std::string SchemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    const bool valid =
        std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!valid) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

template <std::size_t N>
bool SchemeIn(std::string_view url, const std::array<std::string_view, N>& schemes) {
  const std::string scheme = SchemeOf(url);
  return !scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

}  // namespace

bool IsOpenableUrl(std::string_view url) { return SchemeIn(url, config::kOpenableUrlSchemes); }

bool IsDeepLink(std::string_view url) { return SchemeIn(url, config::kDeepLinkSchemes); }

bool IsSameOrigin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace nimbrel
