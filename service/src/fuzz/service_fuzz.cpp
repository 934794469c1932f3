// Feeds arbitrary bytes through request parsing, routing and the JSON/form body handlers of the
// real service (all modules registered), without sockets.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/app.h"
#include "core/host_check.h"
#include "core/url.h"

namespace {

using namespace nimbrel::service;

App& app() {
  static std::unique_ptr<App> instance = [] {
    char dir[] = "/tmp/nimbrel-fuzz-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    AppOptions o;
    o.data_dir = dir;
    o.port = 0;
    o.test_mode = true;
    return std::make_unique<App>(o);
  }();
  return *instance;
}

// Mode 0: the bytes are a raw HTTP request. Otherwise they are a body sent to a fixed route.
void dispatch_raw(std::string_view bytes) {
  http::request_parser<http::string_body> parser;
  parser.eager(true);
  parser.body_limit(1024 * 1024);
  beast::error_code ec;
  parser.put(asio::buffer(bytes.data(), bytes.size()), ec);
  if (ec || !parser.is_done()) return;
  Request req = parser.release();
  if (beast::websocket::is_upgrade(req)) return;
  app().dispatcher().handle(req, "127.0.0.1", true);
}

void dispatch_body(std::uint8_t selector, std::string_view body) {
  struct Target {
    http::verb method;
    std::string path;
    const char* content_type;
  };
  static const Target targets[] = {
      {http::verb::post,
       "/api/1/envelope/?sentry_key=" + app().services().settings.error_report_public_key,
       "text/plain;charset=UTF-8"},
      {http::verb::post, "/oauth/token", "application/json"},
      {http::verb::post, "/oauth/token", "application/x-www-form-urlencoded"},
      {http::verb::post, "/authorize", "application/x-www-form-urlencoded"},
      {http::verb::post, "/__test/auth-fault", "application/json"},
      {http::verb::post, "/__test/delay", "application/json"},
      {http::verb::post, "/__test/fail-next-ticket", "application/json"},
  };
  const Target& t = targets[selector % std::size(targets)];
  Request req{t.method, t.path, 11};
  req.set(http::field::content_type, t.content_type);
  req.set(http::field::origin, "app://localhost");
  req.body() = std::string(body);
  req.prepare_payload();
  app().dispatcher().handle(req, "127.0.0.1", true);
}

void parse_pieces(std::string_view text) {
  if (auto t = split_target(text)) {
    parse_query(t->query);
    Router::strip_version(t->raw_path);
  }
  url_origin(text);
  percent_decode(text, false);
  // Raw requests go to the dispatcher, behind the Host check of a real connection; check the
  // bytes as a Host header here.
  host_allowed(text, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 3000),
               app().services().settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  parse_pieces(rest);
  if (data[0] % 2 == 0) {
    dispatch_raw(rest);
  } else {
    dispatch_body(static_cast<std::uint8_t>(data[0] / 2), rest);
  }
  // Keep fault switches from piling up across inputs.
  app().services().test = TestSwitches{};
  return 0;
}
