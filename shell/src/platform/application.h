#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bridge_transport.h"
#include "platform/command_line_sink.h"
#include "platform/menu.h"
#include "platform/navigation.h"
#include "platform/scheme_handler.h"
#include "platform/secret_store.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace nimbrel::platform {

// Everything a backend needs to build the window and its web view.
struct AppSpec {
  std::string product_name;
  std::string version;
  std::string data_dir;
  WindowSpec window;
  // Scheme served by the SchemeHandler, and the origin whose pages are trusted (for example
  // "app" and "app://localhost").
  std::string scheme;
  std::string trusted_origin;
  std::string start_uri;
  // Script run at document start in the top frame of trusted pages only.
  std::string user_script;
  std::string bridge_name;
  bool automation = false;
  // Browser name reported to WebDriver.
  std::string automation_name;
  bool developer_extras = false;
  bool open_inspector = false;
};

struct AppServices {
  SchemeHandler* scheme = nullptr;
  BridgeHandler* bridge = nullptr;
  CommandLineSink* command_lines = nullptr;
  // Told when the main window exists (and again with nullptrs when it is gone).
  std::function<void(Window*, WebView*)> on_main_window;
  // Decides every navigation of the main view; allowed when unset.
  std::function<NavigationVerdict(const NavigationRequest&)> navigation;
  // Receives targets refused in the view that belong in the system's handler.
  std::function<void(const std::string& url)> open_externally;
  // Whether the page at `page_uri` may have the permission; denied when unset.
  std::function<bool(PermissionKind, const std::string& page_uri)> permission;
  // Told when the main view commits to a new document.
  std::function<void()> on_page_changed;
};

struct RunResult {
  int exit_code = 0;
  // Non-empty when the application could not be built or run.
  std::string error;
};

// The application under construction; Run builds the window and runs the event loop.
class Application {
 public:
  virtual ~Application() = default;
  virtual void SetMenu(MenuBar menu) = 0;
  virtual RunResult Run(const AppSpec& spec, const AppServices& services,
                        const std::vector<std::string>& argv) = 0;
};

// Entry point of a windowing backend.
class Platform {
 public:
  virtual ~Platform() = default;
  // One plain line explaining why no window can be shown, or std::nullopt when a display is usable.
  virtual std::optional<std::string> DisplayProblem() = 0;
  // `unique`: a later launch forwards its arguments to this process instead of running.
  virtual std::unique_ptr<Application> CreateApplication(const std::string& app_id,
                                                         bool unique) = 0;
  virtual std::unique_ptr<UrlOpener> CreateUrlOpener() = 0;
  // The keyring entry of the installation whose data folder is `data_dir`; nullptr when the
  // platform has no keyring support.
  virtual std::unique_ptr<SecretStore> CreateSecretStore(const std::string& data_dir) = 0;
  // A JavaScript expression, evaluated once at document start, that yields a function posting one
  // message over the bridge channel `name` and returning a Promise of the host's reply.
  virtual std::string BridgePostExpression(const std::string& name) = 0;
};

}  // namespace nimbrel::platform
