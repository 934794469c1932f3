#include "lib/csp.h"

#include <algorithm>
#include <cctype>

#include "lib/config.h"

namespace nimbrel {
namespace {

// Letters, digits, dots and hyphens only. Spaces, semicolons and quotes all fail here, so they
// cannot reach the policy text.
bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// host, host:port or [v6]:port with nothing else in it.
bool IsValidAuthority(std::string_view authority) {
  // For example, "[::1]:3000" gives the bracket content "::1", the rest ":3000" and the port
  // "3000". "[::1" has no closing bracket, and "[]" is empty, so both are refused.
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return false;
    port = rest.empty() ? rest : rest.substr(1);
    if (!rest.empty() && port.empty()) return false;
  } else {
    // The first colon splits host from port. "host:" (a trailing slash has already been cut off by
    // WebOrigin) leaves an empty port and is refused.
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
  }
  // A port is optional, but when present it must be one to five digits. "123456" is refused, and
  // the number's value is not checked.
  return port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c));
         });
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Writes the directive, then each distinct source once in first-seen order, then "; ". With the
// defaults, api and identity_provider are the same origin, so connect-src lists it only once.
void AppendSources(std::string& policy, std::string_view directive,
                   const std::vector<std::string>& sources) {
  policy += directive;
  std::vector<std::string> seen;
  for (const auto& source : sources) {
    if (std::find(seen.begin(), seen.end(), source) != seen.end()) continue;
    seen.push_back(source);
    policy += ' ';
    policy += source;
  }
  policy += "; ";
}

}  // namespace

std::optional<std::string> WebOrigin(std::string_view url) {
  std::string scheme;
  if (Lowercase(url.substr(0, 7)) == "http://") {
    scheme = "http";
  } else if (Lowercase(url.substr(0, 8)) == "https://") {
    scheme = "https";
  } else {
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size() + 3);
  // The authority ends at the first '/', '?' or '#', or at the end of the text.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in the URL (a DSN carries its key there) are not part of the origin.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (!IsValidAuthority(authority)) return std::nullopt;
  return scheme + "://" + Lowercase(authority);
}

// Anything other than an http or https origin is returned unchanged.
std::string SocketOrigin(std::string_view web_origin) {
  if (web_origin.starts_with("https://")) return "wss://" + std::string(web_origin.substr(8));
  if (web_origin.starts_with("http://")) return "ws://" + std::string(web_origin.substr(7));
  return std::string(web_origin);
}

CspOrigins CspOriginsFor(RuntimeEnv& env) {
  CspOrigins origins;
  if (auto it = env.values.find("apiUrl"); it != env.values.end()) {
    if (auto origin = WebOrigin(it->second)) {
      origins.api = *origin;
      origins.api_socket = SocketOrigin(*origin);
    } else {
      // The message names the default origin, which stays in force.
      env.problems.push_back("apiUrl \"" + it->second +
                             "\" is not an http(s) URL; the page may only reach " + origins.api);
    }
  }
  if (auto it = env.values.find("auth0Domain"); it != env.values.end()) {
    const std::string& domain = it->second;
    const bool has_scheme = domain.find("://") != std::string::npos;
    if (auto origin = WebOrigin(has_scheme ? domain : "https://" + domain)) {
      origins.identity_provider = *origin;
    } else {
      env.problems.push_back("auth0Domain \"" + domain +
                             "\" is neither a host name nor an http(s) origin; sign-in may only "
                             "reach " +
                             origins.identity_provider);
    }
  }
  // An empty sentryDsn means that error reporting is off. It is not a problem, and error_reporting
  // stays empty.
  if (auto it = env.values.find("sentryDsn"); it != env.values.end() && !it->second.empty()) {
    origins.error_reporting = WebOrigin(it->second);
    if (!origins.error_reporting) {
      env.problems.push_back("sentryDsn is not an http(s) URL; error reports cannot be sent");
    }
  }
  return origins;
}

std::string BuildContentSecurityPolicy(const CspOrigins& o) {
  std::vector<std::string> connect = {"'self'", o.api, o.api_socket, o.identity_provider};
  if (o.error_reporting) connect.push_back(*o.error_reporting);
  std::string policy;
  AppendSources(policy, "default-src", {"'self'"});
  AppendSources(policy, "script-src", {"'self'", "'wasm-unsafe-eval'"});
  AppendSources(policy, "style-src", {"'self'", "'unsafe-inline'"});
  AppendSources(policy, "img-src", {"'self'", "data:", "blob:", o.api});
  AppendSources(policy, "font-src", {"'self'", "data:"});
  AppendSources(policy, "connect-src", connect);
  // Frames hold our own pages, content the page made and the HTML sandbox's page, the same set
  // the navigation policy lets frames show; sign-in runs in the main frame, never in a frame.
  AppendSources(policy, "frame-src", {"'self'", "blob:", std::string(config::kSandboxOrigin)});
  AppendSources(policy, "worker-src", {"'self'", "blob:"});
  AppendSources(policy, "object-src", {"'none'"});
  AppendSources(policy, "base-uri", {"'self'"});
  AppendSources(policy, "form-action", {"'self'", o.identity_provider});
  // Every directive was appended with "; " after it, and at least one always is, so the last two
  // characters are always that separator.
  policy.resize(policy.size() - 2);  // trailing "; "
  return policy;
}

}  // namespace nimbrel
