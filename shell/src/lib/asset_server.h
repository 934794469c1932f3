#pragma once

#include <string>
#include <utility>

#include "lib/asset_table.h"
#include "platform/scheme_handler.h"

namespace nimbrel {

// Serves the embedded client under the application's scheme.
class AssetServer : public platform::SchemeHandler {
 public:
  // `content_security_policy` is sent with every page.
  AssetServer(AssetTable table, std::string content_security_policy)
      : table_(table), content_security_policy_(std::move(content_security_policy)) {}

  platform::SchemeResponse Handle(std::string_view target) override;

 private:
  AssetTable table_;
  std::string content_security_policy_;
};

}  // namespace nimbrel
