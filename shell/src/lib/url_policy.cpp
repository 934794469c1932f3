/*
 * Decides which URLs the shell accepts. Schemes are extracted by hand; origins are parsed with
 * GLib's GUri after rejecting control characters, spaces and backslashes. The public checks
 * combine these two with the scheme lists in config. Origins compare by lowercased scheme,
 * lowercased host and port, with an absent port replaced by the scheme's default.
 */
#include "lib/url_policy.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "lib/config.h"

namespace nimbrel {
namespace {

// Goes through SchemeOf, so the scheme is compared in lower case and text without a valid scheme
// matches no entry.
template <std::size_t N>
bool SchemeIn(std::string_view url, const std::array<std::string_view, N>& schemes) {
  const std::string scheme = SchemeOf(url);
  return !scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Any other scheme gets -1, which an Origin keeps as "no port".
int DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

// A scheme must start with a letter, followed by letters, digits, '+', '-' or '.', up to the first
// colon: "Mailto:x" gives "mailto", while ":x", "1a:x" and "c d:x" give empty.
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

std::optional<Origin> ParseOrigin(std::string_view url) {
  // Control characters and spaces are never part of a URL we would trust; GUri would otherwise
  // accept some of them inside components.
  if (url.empty() || std::any_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7f;
      })) {
    return std::nullopt;
  }
  // GUri needs a NUL-terminated copy; the unique_ptr releases the parsed URI on every return path.
  const std::string text(url);
  std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  if (host == nullptr || *host == '\0') return std::nullopt;
  Origin origin;
  origin.scheme = Lowercase(g_uri_get_scheme(uri.get()));
  origin.host = Lowercase(host);
  origin.port = g_uri_get_port(uri.get());
  if (origin.port == 0) return std::nullopt;
  if (origin.port < 0) origin.port = DefaultPort(origin.scheme);
  return origin;
}

bool IsOpenableUrl(std::string_view url) {
  if (!SchemeIn(url, config::kOpenableUrlSchemes)) return false;
  const std::string scheme = SchemeOf(url);
  // Web addresses must have a real host; "http:foo" or "https:///x" would open nothing useful.
  if (scheme == "http" || scheme == "https") return ParseOrigin(url).has_value();
  // Other listed schemes need no host, only no control characters; unlike ParseOrigin, spaces pass
  // here.
  return !std::any_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool IsDeepLink(std::string_view url) { return SchemeIn(url, config::kDeepLinkSchemes); }

// False when either side fails to parse, so two unparseable strings never count as the same
// origin.
bool IsSameOrigin(std::string_view uri, std::string_view origin) {
  const auto a = ParseOrigin(uri);
  const auto b = ParseOrigin(origin);
  return a && b && *a == *b;
}

}  // namespace nimbrel
