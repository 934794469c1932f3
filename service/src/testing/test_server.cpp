#include "testing/test_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "auth/jwt.h"
#include "auth/subject.h"

namespace nimbrel::service::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the created folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload stops a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

TestServer::TestServer(TestServerOptions options) : options_(std::move(options)) {
  // A caller-given folder is used as is and never deleted; only the temporary one is removed along
  // with temp_.
  if (options_.data_dir) {
    data_dir_ = *options_.data_dir;
  } else {
    temp_ = std::make_unique<TempDir>();
    data_dir_ = temp_->path();
  }
  start();
}

TestServer::~TestServer() { stop(); }

void TestServer::start() {
  AppOptions o;
  o.data_dir = data_dir_;
  o.listen_address = "127.0.0.1";
  // Port 0 lets the system pick a free port, and port() reads back the one actually bound.
  o.port = 0;
  o.test_mode = options_.test_mode;
  o.extra_origins = options_.extra_origins;
  o.seed = options_.seed;
  app_ = std::make_unique<App>(o);
  // Runs before the thread starts, so routes added here are in place for the first request.
  if (options_.configure) options_.configure(app_->router(), app_->services());
  // The raw pointer stays valid because stop joins this thread before app_.reset.
  thread_ = std::thread([app = app_.get()] { app->run(false); });
}

void TestServer::stop() {
  // Makes stop a no-op on a second call, such as the destructor after an explicit stop.
  if (!app_) return;
  app_->stop();
  if (thread_.joinable()) thread_.join();
  app_.reset();
}

void TestServer::restart() {
  stop();
  start();
}

std::string TestServer::access_token(const std::string& email, const std::string& name,
                                     std::chrono::seconds ttl, const std::string& picture) {
  const Settings& s = app_->services().settings;
  // Times come from the service's clock; with ttl -60s, exp is iat - 60, which gives an expired
  // token.
  auto now = app_->services().clock.now();
  json::object claims;
  claims["iss"] = s.issuer_url();
  claims["aud"] = s.audience;
  claims["sub"] = subject_for_email(email);
  claims["email"] = email;
  claims["name"] = name.empty() ? email : name;
  claims["picture"] = picture;
  claims["iat"] = unix_seconds(now);
  claims["exp"] = unix_seconds(now + ttl);
  claims["scope"] = "openid profile email offline_access";
  return sign_jwt(app_->services().signing_key, claims);
}

std::string TestServer::sign_in(const std::string& email, const std::string& name) {
  std::string token = access_token(email, name);
  // Uses a one-shot connection, and any status other than 200 throws with the response body.
  HttpResult r = http_request(port(), http::verb::put, "/api/v1/users", "",
                              {{"Authorization", "Bearer " + token}});
  if (r.status != 200) throw std::runtime_error("sign-in failed: " + r.body);
  return token;
}

HttpResult TestServer::post_json(const std::string& target, const json::value& body,
                                 const std::string& token) {
  HttpClient client(port());
  return client.send_json(http::verb::post, target, body, token);
}

json::value HttpResult::json() const { return json::parse(body); }

std::string HttpResult::header(std::string_view name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : std::string(it->value());
}

HttpClient::HttpClient(unsigned short port) : port_(port) { connect(); }
HttpClient::~HttpClient() {
  if (stream_) {
    beast::error_code ec;
    stream_->socket().shutdown(tcp::socket::shutdown_both, ec);
  }
}

void HttpClient::connect() {
  stream_ = std::make_unique<beast::tcp_stream>(io_);
  stream_->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
  // Discards bytes left from the previous connection so they are not parsed into the next
  // response.
  buffer_.clear();
}

bool HttpClient::connected() const { return stream_ && stream_->socket().is_open(); }

HttpResult HttpClient::request(http::verb method, const std::string& target,
                               const std::string& body, const Headers& headers) {
  // Reconnects when the previous response ended keep-alive and stream_ was reset.
  if (!connected()) connect();
  Request req{method, target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
  for (const auto& [k, v] : headers) req.set(k, v);
  req.body() = body;
  req.prepare_payload();
  http::write(*stream_, req);
  http::response_parser<http::string_body> parser;
  // Raises the parser's body limit to 64 MiB so large responses are read whole.
  parser.body_limit(64 * 1024 * 1024);
  http::read(*stream_, buffer_, parser);
  auto res = parser.release();
  HttpResult out;
  out.status = static_cast<int>(res.result_int());
  for (const auto& f : res) out.headers.insert(f.name_string(), f.value());
  out.body = std::move(res.body());
  if (!res.keep_alive()) stream_.reset();
  return out;
}

HttpResult HttpClient::get(const std::string& target, const std::string& token) {
  Headers h{{"Accept", "application/json"}};
  if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
  return request(http::verb::get, target, "", h);
}

HttpResult HttpClient::send_json(http::verb method, const std::string& target,
                                 const json::value& body, const std::string& token) {
  Headers h{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
  return request(method, target, json::serialize(body), h);
}

HttpResult http_request(unsigned short port, http::verb method, const std::string& target,
                        const std::string& body, const Headers& headers) {
  HttpClient client(port);
  return client.request(method, target, body, headers);
}

}  // namespace nimbrel::service::testing
