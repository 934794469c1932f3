/*
 * Builds the Response values handlers return: JSON bodies, JSON errors shaped as {"error",
 * "code"}, HTML pages with no-store and anti-framing headers, and redirects.
 */
#include "core/response.h"

namespace nimbrel::service {

Response json_ok(const json::value& body, http::status status) {
  Response r;
  r.status = status;
  r.body = json::serialize(body);
  return r;
}

Response json_error(http::status status, std::string_view code, std::string_view text) {
  json::object body;
  // Every error body carries the human text under "error" and the machine code under "code", which
  // is the shape clients read.
  body["error"] = text;
  body["code"] = code;
  return json_ok(body, status);
}

Response html_page(std::string body, http::status status) {
  Response r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  r.body = std::move(body);
  // The sign-in page must never be framed by another site or cached with a filled-in form.
  r.header("Cache-Control", "no-store");
  r.header("X-Frame-Options", "DENY");
  r.header("Content-Security-Policy",
           "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  return r;
}

Response redirect(std::string_view location) {
  json::object body;
  body["location"] = location;
  // The JSON body keeps the default application/json content type, while the Location header
  // carries the target.
  Response r = json_ok(body, http::status::found);
  r.header("Location", std::string(location));
  r.header("Cache-Control", "no-store");
  return r;
}

}  // namespace nimbrel::service
