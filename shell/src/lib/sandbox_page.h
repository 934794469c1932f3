#pragma once

#include <string>
#include <string_view>

#include "lib/asset_table.h"
#include "platform/scheme_handler.h"

namespace nimbrel {

// The one file of the client build served under the sandbox origin: the page that turns into an
// agent-made HTML document handed to it by the framing app.
inline constexpr std::string_view kSandboxPagePath = "/sandbox/html-preview.html";

// What an agent-made page may do: load from the web over https (and wss), run its own inline
// code, use data: and blob: resources, connect only over https and wss, submit no forms, embed
// no plug-ins. The client writes the same text into the page as an element.
inline constexpr std::string_view kSandboxContentSecurityPolicy =
    "default-src https: wss: 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "connect-src https: wss:; "
    "form-action 'none'; "
    "object-src 'none'";

// Serves the sandbox page, and nothing else, under the sandbox scheme. Every other path is a 404:
// the sandbox origin must never hand out the app's own pages or scripts.
class SandboxPageServer : public platform::SchemeHandler {
 public:
  explicit SandboxPageServer(AssetTable table) : table_(table) {}
  platform::SchemeResponse Handle(std::string_view target) override;

 private:
  AssetTable table_;
};

}  // namespace nimbrel
