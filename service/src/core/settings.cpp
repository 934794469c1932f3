/*
 * Builds, loads, checks and converts the deployment settings. load_or_create starts from defaults
 * (a generated client version table, a download manifest and a random report key), overlays each
 * field found in settings.json, writes the file when it is absent or lacks the report key, and
 * ends with validate. to_json gives the persisted subset. The URL helpers resolve stored paths
 * against public_url or the listen origin and back, and build the error report DSN.
 */
#include "core/settings.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/files.h"
#include "core/ids.h"
#include "core/url.h"

namespace nimbrel::service {

namespace {

// Each of the four platforms gets the same minimum and latest version, plus a deep link and a web
// link built from its name.
json::object default_client_version() {
  json::object min, latest, links;
  for (const char* platform : {"windows", "macos", "ios", "android"}) {
    min[platform] = "1.100.0";
    latest[platform] = "1.138.0";
    json::object link;
    link["deep_link"] = std::string("nimbrel://update/") + platform;
    link["web_link"] = std::string("https://nimbrel.local/download/") + platform;
    links[platform] = std::move(link);
  }
  json::object out;
  out["min_supported_version"] = std::move(min);
  out["latest_version"] = std::move(latest);
  out["update_links"] = std::move(links);
  return out;
}

// What the desktop download page offers; the addresses are placeholders of a local deployment.
json::object default_desktop_downloads() {
  json::object mac, windows, platforms;
  mac["url"] = "https://nimbrel.local/download/Nimbrel_1.138.0_universal.app.tar.gz";
  windows["url"] = "https://nimbrel.local/download/Nimbrel_1.138.0_x64-setup.exe";
  platforms["darwin-universal"] = std::move(mac);
  platforms["windows-x86_64"] = std::move(windows);
  json::object out;
  out["version"] = "1.138.0";
  out["platforms"] = std::move(platforms);
  return out;
}

// A missing key leaves `out` at its default. A present key whose value cannot convert to T is
// reported by its name, so the message says which setting is wrong rather than showing the
// library's conversion error.
template <typename T>
void read_field(const json::object& o, std::string_view key, T& out) {
  auto* v = o.if_contains(key);
  if (!v) return;
  try {
    out = json::value_to<T>(*v);
  } catch (const std::exception&) {
    throw std::runtime_error("settings.json: \"" + std::string(key) + "\" has the wrong type");
  }
}

}  // namespace

// The report key is random on every call, so each data folder keeps its own key only because
// load_or_create writes it to the file.
Settings Settings::defaults() {
  Settings s;
  s.client_version = default_client_version();
  s.desktop_downloads = default_desktop_downloads();
  s.error_report_public_key = random_hex(16);
  return s;
}

// Only these fields are written; allowed_hosts, the connection limits and the runtime fields never
// reach the file.
json::object Settings::to_json() const {
  json::object o;
  o["audience"] = audience;
  o["client_id"] = client_id;
  o["issuer"] = issuer;
  o["allowed_origins"] = json::value_from(allowed_origins);
  o["internal_email_domain"] = internal_email_domain;
  o["access_token_ttl_seconds"] = access_token_ttl_seconds;
  o["refresh_token_ttl_seconds"] = refresh_token_ttl_seconds;
  o["authorization_code_ttl_seconds"] = authorization_code_ttl_seconds;
  o["ticket_ttl_seconds"] = ticket_ttl_seconds;
  o["client_version"] = client_version;
  o["desktop_downloads"] = desktop_downloads;
  o["error_report_public_key"] = error_report_public_key;
  o["error_report_project_id"] = error_report_project_id;
  o["realtime_idle_timeout_seconds"] = realtime_idle_timeout_seconds;
  o["public_url"] = public_url;
  return o;
}

// Defaults come first so that keys absent from the file keep their default values. On first start
// the defaults are written and returned without calling validate.
Settings Settings::load_or_create(const std::filesystem::path& data_dir) {
  auto file = data_dir / "settings.json";
  Settings s = defaults();
  if (!std::filesystem::exists(file)) {
    write_file_atomically(file, json::serialize(s.to_json()) + "\n", false);
    return s;
  }
  std::string text = read_file(file);
  json::error_code ec;
  json::value v = json::parse(text, ec);
  // A parse failure or a top-level value that is not an object, such as an array, stops the start
  // with the parser's message or "wrong type".
  if (ec || !v.is_object()) {
    throw std::runtime_error(file.string() +
                             " is not a JSON object: " + (ec ? ec.message() : "wrong type"));
  }
  const auto& o = v.as_object();
  read_field(o, "audience", s.audience);
  read_field(o, "client_id", s.client_id);
  read_field(o, "issuer", s.issuer);
  read_field(o, "allowed_origins", s.allowed_origins);
  read_field(o, "internal_email_domain", s.internal_email_domain);
  read_field(o, "access_token_ttl_seconds", s.access_token_ttl_seconds);
  read_field(o, "refresh_token_ttl_seconds", s.refresh_token_ttl_seconds);
  read_field(o, "authorization_code_ttl_seconds", s.authorization_code_ttl_seconds);
  read_field(o, "ticket_ttl_seconds", s.ticket_ttl_seconds);
  // Only the outer type is checked; a present object replaces the default table whole, with no
  // merging per platform.
  if (auto* cv = o.if_contains("client_version")) {
    if (!cv->is_object())
      throw std::runtime_error("settings.json: \"client_version\" must be an object");
    s.client_version = cv->as_object();
  }
  // A present manifest replaces the default one whole, and it must carry a "platforms" object.
  if (auto* dd = o.if_contains("desktop_downloads")) {
    if (!dd->is_object() || !dd->as_object().contains("platforms") ||
        !dd->as_object().at("platforms").is_object()) {
      throw std::runtime_error(
          "settings.json: \"desktop_downloads\" must be an object with a \"platforms\" object");
    }
    s.desktop_downloads = dd->as_object();
  }
  if (o.contains("error_report_public_key")) {
    read_field(o, "error_report_public_key", s.error_report_public_key);
  } else {
    // A folder made before reports existed: keep the new key, or every start would change the
    // DSN that clients were configured with. The rest of the file is left as it was.
    json::object updated = o;
    // This is the key defaults() just generated, so the next start reads the same value back.
    updated["error_report_public_key"] = s.error_report_public_key;
    write_file_atomically(file, json::serialize(updated) + "\n", false);
  }
  read_field(o, "error_report_project_id", s.error_report_project_id);
  read_field(o, "realtime_idle_timeout_seconds", s.realtime_idle_timeout_seconds);
  read_field(o, "public_url", s.public_url);
  while (s.public_url.ends_with('/')) s.public_url.pop_back();
  s.validate();
  return s;
}

namespace {
// The cast to unsigned char keeps std::isalnum defined for bytes above 127; an empty text is not a
// word.
bool is_word(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}
}  // namespace

void Settings::validate() const {
  // Both end up in a DSN, whose key and project parts clients accept only as word characters.
  if (!is_word(error_report_public_key)) {
    throw std::runtime_error(
        "settings.json: \"error_report_public_key\" must be letters, digits or \"_\"");
  }
  // Digits only and not empty: "1" passes, while "" and "1a" fail.
  if (error_report_project_id.empty() ||
      error_report_project_id.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("settings.json: \"error_report_project_id\" must be digits");
  }
  if (realtime_idle_timeout_seconds < 1 || realtime_idle_timeout_seconds > 24 * 3600) {
    throw std::runtime_error("settings.json: \"realtime_idle_timeout_seconds\" must be 1..86400");
  }
  // Clients load what these links name, so only a plain web address will do.
  if (!public_url.empty()) {
    // Fails when url_origin yields nothing or an origin without an http or https scheme, and also
    // when a "?" or "#" appears anywhere.
    auto origin = url_origin(public_url);
    bool web = origin && (origin->starts_with("http://") || origin->starts_with("https://"));
    if (!web || public_url.find_first_of("?#") != std::string::npos) {
      throw std::runtime_error(
          "settings.json: \"public_url\" must be an http or https address without query or "
          "fragment");
    }
  }
}

std::string Settings::public_base() const {
  return public_url.empty() ? public_origin : public_url;
}

std::string Settings::absolute_url(std::string_view stored) const {
  // "//host/x" is already an address (scheme-relative), not a path of ours.
  if (!stored.starts_with('/') || stored.starts_with("//")) return std::string(stored);
  return public_base() + std::string(stored);
}

std::string Settings::stored_url(std::string_view url) const {
  std::string base = public_base();
  if (!base.empty() && url.size() > base.size() && url.starts_with(base) &&
      url[base.size()] == '/') {
    return std::string(url.substr(base.size()));
  }
  return std::string(url);
}

std::string Settings::error_report_dsn() const {
  // public_origin is "http://host:port"; the key goes in front of the host.
  auto scheme_end = public_origin.find("://");
  if (scheme_end == std::string::npos) return {};
  return public_origin.substr(0, scheme_end + 3) + error_report_public_key + "@" +
         public_origin.substr(scheme_end + 3) + "/" + error_report_project_id;
}

// Exact, case-sensitive string match against both lists; an empty origin is refused even if a list
// holds "".
bool Settings::origin_allowed(std::string_view origin) const {
  if (origin.empty()) return false;
  for (const auto& o : allowed_origins) {
    if (o == origin) return true;
  }
  for (const auto& o : extra_origins) {
    if (o == origin) return true;
  }
  return false;
}

}  // namespace nimbrel::service
