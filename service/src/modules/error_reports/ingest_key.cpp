/*
 * Pulls a public key out of an auth-header value or a DSN string, returning nullopt for any value
 * that holds none.
 */
#include "modules/error_reports/ingest_key.h"

#include <cctype>

namespace nimbrel::service::error_reports {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool iequals_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only the text is lowered, so the prefix must be written in lower case; "Sentry " then
    // matches "sentry ".
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> key_from_auth_header(std::string_view value) {
  value = trim(value);
  if (!iequals_prefix(value, "sentry ")) return std::nullopt;
  // 7 is the length of "sentry "; the rest is read as comma-separated name=value pairs, e.g.
  // "sentry_version=7, sentry_key=abc" gives "abc".
  value.remove_prefix(7);
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view pair = trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    std::size_t eq = pair.find('=');
    // Pairs without '=' and an empty sentry_key value are skipped, so a later pair can still
    // supply the key.
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == "sentry_key") {
      std::string_view key = trim(pair.substr(eq + 1));
      if (!key.empty()) return std::string(key);
    }
  }
  return std::nullopt;
}

std::optional<std::string> key_from_dsn(std::string_view dsn) {
  std::size_t scheme = dsn.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string_view rest = dsn.substr(scheme + 3);
  std::size_t at = rest.find('@');
  std::size_t slash = rest.find('/');
  if (at == std::string_view::npos || (slash != std::string_view::npos && slash < at)) {
    return std::nullopt;
  }
  // "key:secret@" is the old form; only the key part identifies the project.
  std::string_view key = rest.substr(0, at);
  key = key.substr(0, key.find(':'));
  if (key.empty()) return std::nullopt;
  return std::string(key);
}

}  // namespace nimbrel::service::error_reports
