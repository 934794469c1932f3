#pragma once

#include <string>
#include <string_view>
#include <tuple>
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

  // Built in place: moving freshly made strings into the pair trips GCC 12's -Warray-bounds at -O3.
  Response& header(std::string_view name, std::string_view value) {
    headers.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                         std::forward_as_tuple(value));
    return *this;
  }
};

Response json_ok(const json::value& body, http::status status = http::status::ok);
Response json_error(http::status status, std::string_view code, std::string_view text);
Response html_page(std::string body, http::status status = http::status::ok);
// A 302 whose body is still JSON, so that even a client that does not follow redirects sees JSON.
Response redirect(std::string_view location);

}  // namespace nimbrel::service
