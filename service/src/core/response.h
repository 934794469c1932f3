#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net.h"

namespace nimbrel::service {

// What a handler answers. Kept independent of Beast's message type so that handlers stay cheap to
// compile and easy to inspect in tests.
struct Response {
  http::status status = http::status::ok;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

Response json_ok(const json::value& body, http::status status = http::status::ok);
Response json_error(http::status status, std::string_view code, std::string_view text);
Response html_page(std::string body, http::status status = http::status::ok);
// A 302 whose body is still JSON, so that even a client that does not follow redirects sees JSON.
Response redirect(std::string_view location);

}  // namespace nimbrel::service
