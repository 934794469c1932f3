#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel::platform {

// A response body. Shared, so that an asset the server keeps decoded is handed to the engine
// without a copy.
using AssetBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  // Extra response headers; the backend adds Content-Type itself.
  std::vector<std::pair<std::string, std::string>> headers;
  AssetBytes body;
};

// Serves the application's own URL scheme from memory. Called on the UI thread for every request
// the web view makes to the scheme; `target` is the URL path with any query.
class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  virtual SchemeResponse Handle(std::string_view target) = 0;
};

}  // namespace nimbrel::platform
