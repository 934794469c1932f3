#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/net.h"

namespace nimbrel::service::testing {

// A temporary folder removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HttpResult {
  int status = 0;
  http::fields headers;
  std::string body;

  // Parses the body; a test failure (exception) when it is not JSON.
  json::value json() const;
  std::string header(std::string_view name) const;
};

struct TestServerOptions {
  bool test_mode = true;
  std::vector<std::string> extra_origins{};
  std::string seed{};
  // Reuse an existing data folder (e.g. to check persistence); a fresh temporary one otherwise.
  std::optional<std::filesystem::path> data_dir{};
  // Runs after the modules registered and before the server thread starts (extra test routes).
  std::function<void(Router&, Services&)> configure{};
};

// The real service, in-process, on 127.0.0.1 and a free port, with its loop on its own thread.
class TestServer {
 public:
  explicit TestServer(TestServerOptions options = {});
  ~TestServer();

  unsigned short port() const { return app_->port(); }
  std::string origin() const { return app_->origin(); }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  App& app() { return *app_; }

  // Stops and starts again on the same data folder (the port may change).
  void restart();
  void stop();

  // An access token as the identity provider would issue it for this e-mail (subject derived from
  // the e-mail the same way sign-in does). `ttl` may be negative to make an expired token.
  std::string access_token(const std::string& email, const std::string& name = "",
                           std::chrono::seconds ttl = std::chrono::hours(1),
                           const std::string& picture = "");
  // One JSON request on a fresh connection (handy for /__test/ switches).
  HttpResult post_json(const std::string& target, const json::value& body,
                       const std::string& token = "");

  // Like access_token, then PUT /api/users so the account exists; returns the token.
  std::string sign_in(const std::string& email, const std::string& name = "");

 private:
  void start();
  TestServerOptions options_;
  std::unique_ptr<TempDir> temp_;
  std::filesystem::path data_dir_;
  std::unique_ptr<App> app_;
  std::thread thread_;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// A blocking HTTP/1.1 client over one keep-alive connection.
class HttpClient {
 public:
  explicit HttpClient(unsigned short port);
  ~HttpClient();

  HttpResult request(http::verb method, const std::string& target, const std::string& body = "",
                     const Headers& headers = {});
  // JSON helpers: bearer token optional, body serialised with Content-Type application/json.
  HttpResult get(const std::string& target, const std::string& token = "");
  HttpResult send_json(http::verb method, const std::string& target, const json::value& body,
                       const std::string& token = "");
  bool connected() const;

 private:
  void connect();
  unsigned short port_;
  asio::io_context io_;
  std::unique_ptr<beast::tcp_stream> stream_;
  beast::flat_buffer buffer_;
};

// One request on a fresh connection.
HttpResult http_request(unsigned short port, http::verb method, const std::string& target,
                        const std::string& body = "", const Headers& headers = {});

}  // namespace nimbrel::service::testing
