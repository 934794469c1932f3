#pragma once

#include "platform/url_opener.h"

namespace nimbrel::platform::gtk {

// Opens URLs with the desktop's default handler through GIO.
class GioUrlOpener : public UrlOpener {
 public:
  void Open(const std::string& url,
            std::function<void(std::optional<std::string> error)> done) override;
};

}  // namespace nimbrel::platform::gtk
