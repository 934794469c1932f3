/*
 * Turns a parsed HTTP request into a Response. prepare builds the RequestContext, parses target
 * and query, and matches the route. It also settles every answer that needs no handler: bad input,
 * unknown or hidden routes, CORS preflight, a wrong method, a missing upgrade or origin, failed
 * authentication, and test faults; such an answer goes into Prepared.response. run calls the
 * route's handler only when no answer was set, and maps exceptions to JSON errors. log_request
 * records finished requests in test mode, and to_wire adds the fixed and CORS headers.
 */
#include "core/dispatcher.h"

#include <cctype>

#include "auth/token_verifier.h"
#include "core/services.h"
#include "core/url.h"

namespace nimbrel::service {

namespace {

// These lists are sent on every successful preflight regardless of route, so a request header that
// clients start sending must be listed here or the browser blocks the call.
constexpr std::string_view kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr std::string_view kAllowedHeaders =
    "Authorization, Content-Type, Accept, Cache-Control, X-Force-Refresh, sentry-trace, baggage, "
    "Auth0-Client";

std::string_view header_of(const Request& req, http::field f) {
  auto it = req.find(f);
  return it == req.end() ? std::string_view{} : std::string_view(it->value());
}

// Verbs already in the text are skipped, so {GET, GET, POST} becomes "GET, POST".
std::string join_verbs(const std::vector<http::verb>& verbs) {
  std::string out;
  for (auto v : verbs) {
    if (out.find(std::string(http::to_string(v))) != std::string::npos) continue;
    if (!out.empty()) out += ", ";
    out += std::string(http::to_string(v));
  }
  return out;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The request's own Origin is echoed back only when settings allow it. Otherwise the list is empty
// and no CORS headers are added.
HeaderList Dispatcher::cors_headers(const Request& request) const {
  std::string_view origin = header_of(request, http::field::origin);
  if (!services_.settings.origin_allowed(origin)) return {};
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Access-Control-Allow-Credentials", "true"}};
}

bool Dispatcher::upgrade_origin_allowed(const Request& request) const {
  auto it = request.find(http::field::origin);
  // Browsers always send Origin on upgrades; tools and tests may not.
  if (it == request.end()) return true;
  std::string_view origin = it->value();
  return services_.settings.origin_allowed(origin) || origin == services_.settings.public_origin;
}

// Derives the limit from the request line alone. An unparsable target, or a path with no route,
// gets the default limit.
std::size_t Dispatcher::body_limit_for(http::verb method, std::string_view target) const {
  auto t = split_target(target);
  if (!t) return RouteOptions{}.body_limit;
  auto m = router_.match(method, t->raw_path);
  return m.route ? m.route->options.body_limit : RouteOptions{}.body_limit;
}

std::optional<Response> Dispatcher::authenticate(RequestContext& ctx, const Route& route) {
  Auth mode = route.options.auth;
  if (mode == Auth::automatic) mode = ctx.path.starts_with("/api/") ? Auth::required : Auth::none;
  if (mode == Auth::none) return std::nullopt;

  std::string_view authz = ctx.header(http::field::authorization);
  if (authz.empty()) {
    // Optional routes proceed anonymously when no header is sent, but a header that is present is
    // still checked below.
    if (mode == Auth::optional) return std::nullopt;
    return json_error(http::status::unauthorized, "NOT_AUTHENTICATED",
                      "Authentication required. Please log in again.");
  }
  // The token starts after the seven characters of "Bearer ". A header of exactly "Bearer " has
  // nothing after it and is rejected here.
  if (!starts_with_ci(authz, "Bearer ") || authz.size() <= 7) {
    return json_error(http::status::unauthorized, "INVALID_TOKEN",
                      "Authorization must be a Bearer token. Please log in again.");
  }
  auto result = services_.verifier.verify_access_token(authz.substr(7));
  if (auto* err = std::get_if<JwtError>(&result)) {
    // Expiry gets its own code and lacks the log-in-again hint that other failures carry.
    if (*err == JwtError::expired) {
      return json_error(http::status::unauthorized, "TOKEN_EXPIRED", describe(*err));
    }
    return json_error(http::status::unauthorized, "INVALID_TOKEN",
                      std::string(describe(*err)) + " Please log in again.");
  }
  Principal& principal = std::get<Principal>(result);
  if (principal.email.empty()) {
    return json_error(http::status::unauthorized, "EMAIL_CLAIM_MISSING",
                      "The token has no email claim");
  }
  // One-shot test faults are keyed by the lowercased e-mail, or else by sub. A matching entry
  // rejects this request with SESSION_ENDED or EMAIL_CLAIM_MISSING and is removed, so the next
  // request with the same token passes.
  auto& faults = services_.test.next_auth_fault;
  if (!faults.empty()) {
    auto it = faults.find(lowercase(principal.email));
    if (it == faults.end()) it = faults.find(principal.sub);
    if (it != faults.end()) {
      AuthFault fault = it->second;
      faults.erase(it);
      if (fault == AuthFault::email_claim_missing) {
        return json_error(http::status::unauthorized, "EMAIL_CLAIM_MISSING",
                          "The token has no email claim");
      }
      return json_error(http::status::unauthorized, "SESSION_ENDED",
                        "Your session has ended. Please log in again.");
    }
  }
  ctx.principal = std::move(principal);
  return std::nullopt;
}

Dispatcher::Prepared Dispatcher::prepare(const Request& request, const std::string& peer_address,
                                         bool peer_is_loopback) {
  Prepared p;
  // The context is created before any check, so even early error answers leave log_request a
  // context to record.
  p.context = std::make_unique<RequestContext>(request, services_, peer_address, peer_is_loopback);
  RequestContext& ctx = *p.context;

  auto target = split_target(request.target());
  if (!target) {
    p.response = json_error(http::status::bad_request, "BAD_REQUEST", "Malformed request target");
    return p;
  }
  auto query = parse_query(target->query);
  if (!query) {
    p.response = json_error(http::status::bad_request, "BAD_REQUEST", "Malformed query string");
    return p;
  }
  ctx.query = std::move(*query);

  bool preflight = request.method() == http::verb::options;
  http::verb lookup = request.method();
  if (preflight) {
    // A preflight is matched as the method it asks about. A missing or unknown
    // Access-Control-Request-Method is treated as GET.
    auto requested =
        http::string_to_verb(header_of(request, http::field::access_control_request_method));
    lookup = requested == http::verb::unknown ? http::verb::get : requested;
  }
  RouteMatch m = router_.match(lookup, target->raw_path);
  ctx.path = m.path;
  // Test-only routes exist only in test mode and for loopback peers. To anyone else they answer
  // exactly like an unknown path.
  bool hidden =
      m.route && m.route->options.test_only && (!services_.settings.test_mode || !peer_is_loopback);
  if (m.status == RouteMatch::Status::bad_path) {
    p.response = json_error(http::status::bad_request, "BAD_REQUEST", "Malformed path encoding");
    return p;
  }
  if (m.status == RouteMatch::Status::not_found || hidden) {
    p.response = json_error(http::status::not_found, "NOT_FOUND", "Not found");
    return p;
  }

  // Preflights are answered before the method check. So a preflight for an existing path gets 204
  // with the fixed method list even when the requested method is not among the path's verbs.
  if (preflight) {
    std::string_view origin = header_of(request, http::field::origin);
    if (!services_.settings.origin_allowed(origin)) {
      p.response = json_error(http::status::forbidden, "ORIGIN_NOT_ALLOWED", "Origin not allowed");
      return p;
    }
    Response r = json_ok(json::object{});
    r.status = http::status::no_content;
    r.body.clear();
    r.header("Access-Control-Allow-Methods", std::string(kAllowedMethods));
    r.header("Access-Control-Allow-Headers", std::string(kAllowedHeaders));
    r.header("Access-Control-Max-Age", "600");
    p.response = std::move(r);
    return p;
  }

  if (m.status == RouteMatch::Status::method_not_allowed) {
    Response r =
        json_error(http::status::method_not_allowed, "METHOD_NOT_ALLOWED", "Method not allowed");
    r.header("Allow", join_verbs(m.allowed));
    p.response = std::move(r);
    return p;
  }

  ctx.params = std::move(m.params);
  p.route = m.route;

  // For non-plain routes, a WebSocket route must arrive as an upgrade. Every non-plain route must
  // also pass the upgrade origin rule, which lets a request without Origin through.
  if (p.route->kind != RouteKind::http) {
    bool upgrade = beast::websocket::is_upgrade(request);
    if (p.route->kind == RouteKind::websocket && !upgrade) {
      p.response = json_error(http::status::upgrade_required, "UPGRADE_REQUIRED",
                              "This address expects a WebSocket upgrade");
      return p;
    }
    if (!upgrade_origin_allowed(request)) {
      p.response = json_error(http::status::forbidden, "ORIGIN_NOT_ALLOWED", "Origin not allowed");
      return p;
    }
  }

  try {
    if (auto denied = authenticate(ctx, *p.route)) p.response = std::move(denied);
  } catch (const std::exception& e) {
    services_.log(std::string("authentication failed: ") + e.what());
    p.response =
        json_error(http::status::internal_server_error, "INTERNAL_ERROR", "Internal server error");
  }
  // Faults apply only in test mode, only to requests that would otherwise reach a handler, and not
  // to test-only routes, so those routes keep working while faults are set.
  if (!p.response && services_.settings.test_mode && !p.route->options.test_only &&
      !services_.test.faults.empty()) {
    apply_fault(p);
  }
  return p;
}

void Dispatcher::apply_fault(Prepared& p) {
  RequestContext& ctx = *p.context;
  std::optional<std::string> user_id;  // looked up once, only when a rule names a user id
  auto user_matches = [&](std::string_view user) {
    if (!ctx.principal) return false;
    // A rule value containing '@' is an e-mail, compared with the lowercased principal e-mail. Any
    // other value is a user id, found from the user store by sub at most once per request.
    if (user.find('@') != std::string_view::npos) return lowercase(ctx.principal->email) == user;
    if (!user_id) {
      auto record = services_.users.find_by_sub(ctx.principal->sub);
      user_id = record ? record->id : std::string();
    }
    return *user_id == user;
  };
  p.fault =
      services_.test.faults.match(http::to_string(ctx.request.method()), ctx.path, user_matches);
  // A matched rule with status 0 replaces nothing. The request runs normally, but p.fault stays
  // set, so the log still records the rule id.
  if (!p.fault || p.fault->status == 0) return;
  Response r;
  r.status = static_cast<http::status>(p.fault->status);
  r.body = p.fault->body;
  p.response = std::move(r);
}

void Dispatcher::log_request(const Prepared& p, int status) {
  // Logging happens only in test mode. Test-only routes and paths under /__test/ are left out, so
  // the log holds only application traffic.
  if (!services_.settings.test_mode || !p.context) return;
  if (p.route && p.route->options.test_only) return;
  const RequestContext& ctx = *p.context;
  auto target = split_target(ctx.request.target());
  LoggedRequest entry;
  entry.at = iso8601(services_.clock.now());
  entry.method = std::string(http::to_string(ctx.request.method()));
  entry.path = target ? target->raw_path : std::string(ctx.request.target());
  if (entry.path.starts_with("/__test/")) return;
  entry.route_path = ctx.path.empty() ? entry.path : ctx.path;
  // Repeated query keys become arrays: ?a=1&a=2 logs "a": ["1","2"], while a single value stays
  // plain.
  for (const auto& [key, value] : ctx.query) {
    json::value& slot = entry.query[key];
    if (slot.is_null()) {
      slot = value;
    } else {
      if (!slot.is_array()) slot = json::array{slot};
      slot.as_array().push_back(json::value(value));
    }
  }
  if (ctx.principal) {
    entry.user_email = lowercase(ctx.principal->email);
    if (auto user = services_.users.find_by_sub(ctx.principal->sub)) entry.user_id = user->id;
  }
  static constexpr std::string_view kLoggedHeaders[] = {
      "Content-Type",  "Accept",       "Cache-Control", "X-Force-Refresh", "Origin",
      "If-None-Match", "sentry-trace", "baggage",       "Auth0-Client"};
  for (auto name : kLoggedHeaders) {
    if (auto it = ctx.request.find(name); it != ctx.request.end()) {
      entry.headers[lowercase(name)] = std::string(it->value());
    }
  }
  // Only whether a credential came and of what kind: the token itself is never kept.
  if (auto it = ctx.request.find(http::field::authorization); it != ctx.request.end()) {
    std::string_view value = it->value();
    // Keeps the part before the first space, e.g. "Bearer" from "Bearer xyz".
    entry.headers["authorization"] = std::string(value.substr(0, value.find(' ')));
  }
  static constexpr std::size_t kMaxLoggedBody = 64 * 1024;
  const std::string& body = ctx.request.body();
  std::string_view type = ctx.header(http::field::content_type);
  // A body is logged only for /api/ routes with a JSON content type (parameters after ';' ignored,
  // any case), only up to 64 KiB, and only when it parses.
  if (!body.empty() && body.size() <= kMaxLoggedBody && entry.route_path.starts_with("/api/") &&
      lowercase(type.substr(0, type.find(';'))) == "application/json") {
    json::error_code ec;
    json::value parsed = json::parse(body, ec);
    if (!ec) entry.body = std::move(parsed);
  }
  entry.status = status;
  if (p.fault) entry.fault_id = p.fault->rule_id;
  services_.test.requests.add(std::move(entry));
}

Response Dispatcher::run(Prepared& p) {
  if (p.response) return std::move(*p.response);
  try {
    Response r = p.route->http(*p.context);
    // An empty body becomes "{}" so clients get parseable JSON. The exception is 204, which must
    // carry no body.
    if (r.body.empty() && r.status != http::status::no_content) r.body = "{}";
    return r;
  } catch (const HttpError& e) {
    return json_error(e.status(), e.code(), e.what());
  } catch (const std::exception& e) {
    services_.log(std::string(http::to_string(p.context->request.method())) + " " +
                  p.context->path + " failed: " + e.what());
    return json_error(http::status::internal_server_error, "INTERNAL_ERROR",
                      "Internal server error");
  }
}

Response Dispatcher::handle(const Request& request, const std::string& peer_address,
                            bool peer_is_loopback) {
  Prepared p = prepare(request, peer_address, peer_is_loopback);
  if (!p.response && p.route && p.route->kind != RouteKind::http) {
    return json_error(http::status::bad_request, "BAD_REQUEST", "Not a plain HTTP route");
  }
  return run(p);
}

http::response<http::string_body> to_wire(Response response, const HeaderList& cors,
                                          unsigned version, bool keep_alive) {
  http::response<http::string_body> res{response.status, version};
  res.set(http::field::server, "nimbrel-service");
  if (!response.body.empty()) res.set(http::field::content_type, response.content_type);
  res.set(http::field::vary, "Origin");
  bool has_cache_control = false;
  for (auto& [k, v] : response.headers) {
    if (beast::iequals(k, "Cache-Control")) has_cache_control = true;
    res.insert(k, v);
  }
  // Answers get no-store unless the handler set its own Cache-Control, matched in any case.
  if (!has_cache_control) res.set(http::field::cache_control, "no-store");
  for (const auto& [k, v] : cors) res.insert(k, v);
  res.body() = std::move(response.body);
  res.keep_alive(keep_alive);
  res.prepare_payload();
  return res;
}

}  // namespace nimbrel::service
