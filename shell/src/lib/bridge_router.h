#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/bridge_transport.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace nimbrel {

class DeepLinkIntake;
class StorageKeyService;

// What the host calls act on; any of them may be missing (then their calls fail cleanly).
struct BridgeServices {
  platform::UrlOpener* url_opener = nullptr;
  DeepLinkIntake* deep_links = nullptr;
  StorageKeyService* storage_key = nullptr;
  // The web engine's name and version, for the page's error reports.
  std::string engine_name;
  std::string engine_version;
};

// Answers the page's host calls. A message is only acted on when it comes from one of the
// application's own pages; every page in the view can post to the channel. The channel is also
// visible to frames inside our pages (sandboxed ones included), so each call must carry `token`,
// which only the document-start script of the top frame holds, in a closure that other origins
// cannot read. The operations themselves are rows of one table in bridge_router.cpp.
class BridgeRouter : public platform::BridgeHandler {
 public:
  explicit BridgeRouter(std::string token, BridgeServices services = {})
      : token_(std::move(token)), services_(std::move(services)) {}

  // The main window and its view, once they exist (nullptrs when they are gone).
  void SetMainWindow(platform::Window* window, platform::WebView* view) {
    window_ = window;
    view_ = view;
  }

  void OnMessage(std::string_view sender_uri, std::string_view message_json,
                 platform::BridgeReplyFn reply) override;

  // What a handler may use; handlers are plain functions of the table.
  struct Context {
    const BridgeServices& services;
    platform::Window* window;
    platform::WebView* view;
  };

 private:
  std::string token_;
  BridgeServices services_;
  platform::Window* window_ = nullptr;
  platform::WebView* view_ = nullptr;
};

// The script that hands a host event to our page's `__NIMBREL_HOST__`. It does nothing when the
// view has meanwhile moved to another origin, so a link never reaches a foreign page.
std::string BuildEmitScript(std::string_view event, std::string_view payload_json,
                            std::string_view app_origin);

}  // namespace nimbrel
