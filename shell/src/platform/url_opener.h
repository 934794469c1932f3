#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nimbrel::platform {

// Hands a URL to the system's default handler. `done` receives std::nullopt on success or the
// reason it failed (for example when no handler is configured).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url,
                    std::function<void(std::optional<std::string> error)> done) = 0;
};

}  // namespace nimbrel::platform
