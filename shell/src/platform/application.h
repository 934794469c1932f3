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
  // Second scheme and its one origin, served by AppServices::sandbox_pages (for example
  // "app-sandbox" and "app-sandbox://localhost"); empty leaves it unregistered.
  std::string sandbox_scheme;
  std::string sandbox_origin;
  std::string start_uri;
  // Script run at document start in the top frame of trusted pages only.
  std::string user_script;
  std::string bridge_name;
  bool automation = false;
  // Browser name reported to WebDriver.
  std::string automation_name;
  bool developer_extras = false;
  bool open_inspector = false;
  // Language tags in order of preference ("de-DE", "de"); empty leaves the engine's default.
  std::vector<std::string> preferred_languages;
  // Origins whose documents may show notifications without asking. The engine keys this by each
  // document's own origin, so a frame of another origin is not covered.
  std::vector<std::string> notification_origins;
};

struct AppServices {
  SchemeHandler* scheme = nullptr;
  SchemeHandler* sandbox_pages = nullptr;
  BridgeHandler* bridge = nullptr;
  CommandLineSink* command_lines = nullptr;
  // Told when the main window exists (and again with nullptrs when it is gone).
  std::function<void(Window*, WebView*)> on_main_window;
  // Decides every navigation of the main view; allowed when unset.
  std::function<NavigationVerdict(const NavigationRequest&)> navigation;
  // Receives targets refused in the view that belong in the system's handler.
  std::function<void(const std::string& url)> open_externally;
  // Whether the document at `requester_uri` may have the permission; denied when unset.
  std::function<bool(PermissionKind, const std::string& requester_uri)> permission;
  // Told when the main view commits to a new document.
  std::function<void()> on_page_changed;
  // Asked when the content process has crashed: true to reload the page.
  std::function<bool()> reload_after_crash;
  // Told once the main view has started loading its first page: work that can overlap the
  // content process's start goes here.
  std::function<void()> on_first_load_started;
};

// The browser engine under the web view, as error reports and the start-up log name it.
struct WebEngineInfo {
  std::string name;
  std::string version;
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
  // The engine the web view runs on (its run-time version, not the one built against).
  virtual WebEngineInfo WebEngine() = 0;
  // The desktop's languages in order of preference as the C library names them ("de_DE.UTF-8",
  // "de", "C"): LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
  virtual std::vector<std::string> DesktopLanguageNames() = 0;
};

}  // namespace nimbrel::platform
