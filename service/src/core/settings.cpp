#include "core/settings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/files.h"

namespace nimbrel::service {

namespace {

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

Settings Settings::defaults() {
  Settings s;
  s.client_version = default_client_version();
  return s;
}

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
  return o;
}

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
  if (auto* cv = o.if_contains("client_version")) {
    if (!cv->is_object())
      throw std::runtime_error("settings.json: \"client_version\" must be an object");
    s.client_version = cv->as_object();
  }
  return s;
}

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
