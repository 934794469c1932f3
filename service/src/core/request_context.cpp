/*
 * Implements RequestContext's accessors and the body-field helpers that handlers use to read a
 * request: path parameters, query values, headers, the JSON body and the signed-in user. Failures
 * are thrown rather than returned, so handlers can use each result without checking it. A
 * parameter the route pattern lacks is a logic_error. Client mistakes are HttpError values, built
 * directly or through bad_request and unauthorized. json_object builds on json_body, require_user
 * on require_principal, and require_string on optional_string.
 */
#include "core/request_context.h"

#include "core/services.h"

namespace nimbrel::service {

// Throws logic_error rather than an HTTP error: asking for a name the matched pattern does not
// declare is a handler bug, not a bad request.
const std::string& RequestContext::param(std::string_view name) const {
  auto it = params.find(name);
  if (it == params.end()) {
    throw std::logic_error("route has no parameter " + std::string(name));
  }
  return it->second;
}

std::optional<std::string> RequestContext::query_value(std::string_view name) const {
  return query_get(query, name);
}

// A missing header reads as an empty view, the same as a header sent with an empty value; the view
// points into the request and is valid only as long as it is.
std::string_view RequestContext::header(http::field field) const {
  auto it = request.find(field);
  return it == request.end() ? std::string_view{} : std::string_view(it->value());
}

std::string_view RequestContext::header(std::string_view name) const {
  auto it = request.find(name);
  return it == request.end() ? std::string_view{} : std::string_view(it->value());
}

json::value RequestContext::json_body() const {
  std::string_view type = header(http::field::content_type);
  // Keeps only the media type before any parameters and trims trailing spaces. So
  // "Application/JSON ; charset=utf-8" lowers to "application/json" and passes, while a missing
  // header gives an empty string and a 415.
  std::string_view media = type.substr(0, type.find(';'));
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  if (lowercase(media) != "application/json") {
    throw HttpError(http::status::unsupported_media_type, "UNSUPPORTED_MEDIA_TYPE",
                    "Expected a JSON body (Content-Type: application/json)");
  }
  json::error_code ec;
  json::parse_options opts;
  // Caps nesting at 64 levels, so a body of 100 nested arrays fails to parse and becomes a 400
  // INVALID_JSON.
  opts.max_depth = 64;
  json::value v = json::parse(request.body(), ec, {}, opts);
  if (ec) throw bad_request("Malformed JSON body: " + ec.message(), "INVALID_JSON");
  return v;
}

json::object RequestContext::json_object() const {
  // An empty body skips json_body and its content-type check entirely, so a bodiless POST without
  // Content-Type still yields {}.
  if (request.body().empty()) return {};
  json::value v = json_body();
  if (!v.is_object()) throw bad_request("Expected a JSON object body", "INVALID_JSON");
  return std::move(v.as_object());
}

const Principal& RequestContext::require_principal() const {
  if (!principal) throw unauthorized("Authentication required. Please log in again.");
  return *principal;
}

// Runs the principal check first, so a missing token is a 401 before any user lookup; a found but
// deleted user is a 403 rather than a 401.
UserRecord RequestContext::require_user() const {
  const Principal& p = require_principal();
  auto user = services.users.find_by_sub(p.sub);
  if (!user) throw unauthorized("User not found", "USER_NOT_FOUND");
  if (user->deleted()) {
    throw HttpError(http::status::forbidden, "ACCOUNT_DELETED", "This account has been deleted");
  }
  return *user;
}

std::string require_string(const json::object& body, std::string_view key) {
  auto s = optional_string(body, key);
  if (!s) throw bad_request("Field \"" + std::string(key) + "\" is required", "VALIDATION_ERROR");
  return *s;
}

std::optional<std::string> optional_string(const json::object& body, std::string_view key) {
  auto* v = body.if_contains(key);
  // A JSON null counts as absent, the same as a missing key, for every optional_* helper.
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    throw bad_request("Field \"" + std::string(key) + "\" must be a string", "VALIDATION_ERROR");
  }
  return std::string(v->as_string());
}

std::optional<bool> optional_bool(const json::object& body, std::string_view key) {
  auto* v = body.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_bool()) {
    throw bad_request("Field \"" + std::string(key) + "\" must be a boolean", "VALIDATION_ERROR");
  }
  return v->as_bool();
}

std::optional<long long> optional_int(const json::object& body, std::string_view key) {
  auto* v = body.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_int64()) return v->as_int64();
  // Unsigned values up to INT64_MAX are accepted. Anything larger, any fractional number, and a
  // numeric string such as "2" are a 400.
  if (v->is_uint64() && v->as_uint64() <= static_cast<uint64_t>(INT64_MAX)) {
    return static_cast<long long>(v->as_uint64());
  }
  throw bad_request("Field \"" + std::string(key) + "\" must be an integer", "VALIDATION_ERROR");
}

}  // namespace nimbrel::service
