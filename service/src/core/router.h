#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"
#include "core/response.h"

namespace nimbrel::service {

class RequestContext;
class SseStream;
class WebSocketUpgrade;

enum class Auth {
  automatic,  // bearer required under /api/, nothing elsewhere
  required,
  optional,  // verified when present; anonymous otherwise
  none,
};

struct RouteOptions {
  Auth auth = Auth::automatic;
  // Only in --test-mode and only for loopback peers; everyone else gets a plain 404.
  bool test_only = false;
  std::size_t body_limit = 1024 * 1024;
};

using HttpHandler = std::function<Response(RequestContext&)>;
// Runs for the lifetime of the stream; the connection is closed when the coroutine returns.
using SseHandler = std::function<asio::awaitable<void>(RequestContext&, SseStream&)>;
// Gets the upgrade request before it is accepted, so it can still refuse with a JSON error.
using WebSocketHandler = std::function<asio::awaitable<void>(RequestContext&, WebSocketUpgrade&)>;

using PathParams = std::map<std::string, std::string, std::less<>>;

enum class RouteKind { http, sse, websocket };

struct Route {
  RouteKind kind = RouteKind::http;
  std::string pattern;
  HttpHandler http;
  SseHandler sse;
  WebSocketHandler websocket;
  RouteOptions options;
};

struct RouteMatch {
  enum class Status { found, not_found, method_not_allowed, bad_path };
  Status status = Status::not_found;
  const Route* route = nullptr;
  PathParams params;
  std::string path;                 // after the version segment was removed, still percent-encoded
  std::vector<http::verb> allowed;  // for 405 and CORS preflights
};

// Method + path pattern router. Patterns are "/"-separated; "{name}" matches one non-empty
// segment, "{name*}" (last only) matches the rest of the path, possibly empty. Literal segments
// win over parameters, parameters over tails. Matching ignores one trailing slash and the version
// segment after "/api/" or "/ws/" ("/api/v1/users" is "/api/users").
class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  void add(http::verb method, std::string_view pattern, HttpHandler handler,
           RouteOptions options = {});
  void get(std::string_view p, HttpHandler h, RouteOptions o = {}) {
    add(http::verb::get, p, std::move(h), o);
  }
  void post(std::string_view p, HttpHandler h, RouteOptions o = {}) {
    add(http::verb::post, p, std::move(h), o);
  }
  void put(std::string_view p, HttpHandler h, RouteOptions o = {}) {
    add(http::verb::put, p, std::move(h), o);
  }
  void patch(std::string_view p, HttpHandler h, RouteOptions o = {}) {
    add(http::verb::patch, p, std::move(h), o);
  }
  void del(std::string_view p, HttpHandler h, RouteOptions o = {}) {
    add(http::verb::delete_, p, std::move(h), o);
  }
  // GET routes answered as text/event-stream.
  void sse(std::string_view pattern, SseHandler handler, RouteOptions options = {});
  // GET routes that expect a WebSocket upgrade.
  void websocket(std::string_view pattern, WebSocketHandler handler, RouteOptions options = {});

  RouteMatch match(http::verb method, std::string_view raw_path) const;

  // "/api/v1/x" -> "/api/x", "/ws/v2/gateway/" -> "/ws/gateway/"; anything else unchanged.
  static std::string strip_version(std::string_view raw_path);

 private:
  struct Node;
  void insert(http::verb method, std::string_view pattern, Route route);
  std::unique_ptr<Node> root_;
};

}  // namespace nimbrel::service
