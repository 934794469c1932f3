#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"

namespace nimbrel::service {

// Deployment settings. Persisted as settings.json in the data folder (written with defaults on
// first start, then only read), so nothing deployment-specific is built into the binary.
struct Settings {
  std::string audience = "https://api.nimbrel.local";
  std::string client_id = "nimbrel-desktop";
  // Empty means "this server's own origin + /", which is what the sign-in library expects when
  // its domain is the stand-in itself.
  std::string issuer;
  std::vector<std::string> allowed_origins = {"app://localhost", "http://127.0.0.1:8081",
                                              "http://localhost:8081"};
  std::string internal_email_domain = "nimbrel.test";
  int access_token_ttl_seconds = 3600;
  int refresh_token_ttl_seconds = 30 * 24 * 3600;
  int authorization_code_ttl_seconds = 300;
  int ticket_ttl_seconds = 60;
  // {"min_supported_version": {...}, "latest_version": {...}, "update_links": {...}}
  json::object client_version;
  // The desktop download manifest served to browsers: {"platforms": {"<target>": {"url"}}}.
  json::object desktop_downloads;
  // Error reports are accepted at http://<public key>@<origin>/<project id>. The key is public
  // (it ships in the client) but differs per data folder, so a stray client of another
  // installation cannot fill this one's reports.
  std::string error_report_public_key;
  std::string error_report_project_id = "1";
  // A gateway socket that sends nothing for this long is closed.
  int realtime_idle_timeout_seconds = 120;
  // The address clients reach this server at, for the links it hands out (pictures it hosts).
  // Empty means the listen address; set it when the server sits behind another name or a proxy.
  std::string public_url;
  // Host names ("name" or "name:port") clients may use besides the address the service listens
  // on, e.g. a proxy's name. Requests for any other host are refused, so a web page whose own
  // name was made to resolve to this machine (DNS rebinding) cannot reach the API or the sign-in
  // page. An entry without a port allows the name at any port.
  std::vector<std::string> allowed_hosts;
  // Limits that keep one client from exhausting the process. They sit far above what a real
  // client or the benchmarks need (one gateway socket per window, one ticket per connection
  // attempt).
  int max_connections = 4096;
  int max_gateway_sockets_per_user = 1024;
  int max_tickets_per_user = 256;

  // Runtime only, never persisted.
  std::string public_origin;  // e.g. http://127.0.0.1:3000
  std::vector<std::string> extra_origins;
  bool test_mode = false;
  // The agent's model server (--agent-url, --agent-model, --agent-key-file); empty: the scripted
  // answers. The key stays in its file and is read when needed, never kept here.
  std::string agent_url;
  std::string agent_model;
  std::string agent_key_file;

  static Settings defaults();
  // Reads data_dir/settings.json, creating it from defaults when absent. Throws
  // std::runtime_error with a readable message when the file is not valid.
  static Settings load_or_create(const std::filesystem::path& data_dir);
  json::object to_json() const;

  // Throws std::runtime_error naming the first setting that is out of range.
  void validate() const;
  bool origin_allowed(std::string_view origin) const;
  // The address clients report errors to; empty until the server knows its origin.
  std::string error_report_dsn() const;
  std::string issuer_url() const { return issuer.empty() ? public_origin + "/" : issuer; }

  // The public base URL without a trailing slash: `public_url`, else the listen address.
  std::string public_base() const;
  // A file this server hosts is stored by its path ("/static/avatars/a.png"); clients on other
  // origins (the desktop shell's own scheme) need it whole. Full URLs and "" pass unchanged.
  std::string absolute_url(std::string_view stored) const;
  // The inverse for what comes back from clients: one of our own URLs is stored as its path, so
  // the data survives a change of address. Anything else is kept as given.
  std::string stored_url(std::string_view url) const;
};

}  // namespace nimbrel::service
