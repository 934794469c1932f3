/*
 * Runs the shell's start-up: parse launch options, check for a display, create the application and
 * URL opener, and build the static context on a thread with a large stack. It then sets the menu
 * and hands an app spec and service callbacks to the application's Run. Each early failure writes
 * to the log and returns its own exit code. The servers, policies, key service, bridge and limiter
 * are locals of the run block that the callbacks reference, so they stay valid only until Run
 * returns.
 */
#include "lib/startup.h"

#include <pthread.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "lib/asset_server.h"
#include "lib/bridge_router.h"
#include "lib/config.h"
#include "lib/crash_recovery.h"
#include "lib/csp.h"
#include "lib/deep_links.h"
#include "lib/json_writer.h"
#include "lib/languages.h"
#include "lib/launch_options.h"
#include "lib/navigation_policy.h"
#include "lib/permission_policy.h"
#include "lib/sandbox_page.h"
#include "lib/storage_key.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

#ifdef NDEBUG
// Release builds turn off developer extras and ignore --devtools with a logged problem. Debug
// builds enable both.
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

// Entry point for pthread_create. The argument is the std::function handed to
// RunOnThreadWithStack, called in place.
void* RunThreadBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

// The guard destroys the attribute object on every return after a successful init. The body is
// passed by address, which stays valid because the thread is joined before this returns. False
// means no thread was made and the body never ran.
bool RunOnThreadWithStack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  std::unique_ptr<pthread_attr_t, void (*)(pthread_attr_t*)> attr_guard(
      &attr, [](pthread_attr_t* a) { pthread_attr_destroy(a); });
  if (pthread_attr_setstacksize(&attr, stack_bytes) != 0) return false;
  pthread_t thread;
  if (pthread_create(&thread, &attr, RunThreadBody, const_cast<std::function<void()>*>(&body)) !=
      0) {
    return false;
  }
  pthread_join(thread, nullptr);
  return true;
}

int RunShell(platform::Platform& platform, const std::vector<std::string>& argv,
             const StartupDeps& deps) {
  std::ostream& log = deps.log != nullptr ? *deps.log : std::cerr;
  // Drops the program name; an empty argv gives an empty argument list.
  const std::vector<std::string> args(argv.empty() ? argv.begin() : argv.begin() + 1, argv.end());
  LaunchOptions options = ParseLaunchOptions(args);
  if (options.devtools && !kDebugBuild) {
    options.problems.push_back("ignoring --devtools: developer tools exist only in debug builds");
  }
  for (const auto& problem : options.problems) log << "nimbrel: " << problem << "\n";

  // Checked before anything is created, so a start without a display logs one line and builds
  // nothing.
  if (auto problem = platform.DisplayProblem()) {
    log << *problem << "\n";
    return kExitNoDisplay;
  }

  // 1. The builder; a WebDriver session needs its own process, so automation never forwards.
  std::unique_ptr<platform::Application> app =
      platform.CreateApplication(std::string(config::kIdentifier), !options.automation);
  // 2. The URL opener, then the deep-link intake with this process's own link.
  std::unique_ptr<platform::UrlOpener> url_opener = platform.CreateUrlOpener();
  DeepLinkIntake deep_links(options.deep_links, &log);

  // 3. The static context, on a thread of its own with a generous stack.
  ContextInputs inputs{deps.assets(), deps.env(kEnvFileVariable), options.env_arguments,
                       platform.BridgePostExpression(std::string(config::kBridgeName))};
  // Filled on the context thread and read only after run_thread returns, since the runner waits
  // for the body. A thrown exception is caught and turned into an error result. If the runner
  // reports success without running the body, built stays empty and the failure below is logged
  // with no reason.
  std::optional<ContextResult> built;
  const std::function<void()> body = [&] {
    try {
      built = deps.build_context(inputs);
    } catch (const std::exception& e) {
      built = ContextResult{std::nullopt, e.what()};
    }
  };
  if (!deps.run_thread(kContextThreadStackBytes, body)) {
    log << "unable to create thread with 8MiB stack\n";
    return kExitThreadFailed;
  }
  // Both a returned empty context and a caught exception end here. The ": reason" suffix is added
  // only when error text exists, giving for example "...during creation: boom".
  if (!built || !built->context) {
    log << "the generated application context failed during creation";
    if (built && !built->error.empty()) log << ": " << built->error;
    log << "\n";
    return kExitContextFailed;
  }
  StaticContext& context = *built->context;
  // Environment problems, such as an unreadable env file or a rejected override, are logged but do
  // not stop start-up.
  for (const auto& problem : context.env.problems) log << "nimbrel: " << problem << "\n";

  // 4. The menu, before any window exists.
  app->SetMenu(config::ApplicationMenu());

  // 5. Build and run.
  const auto data_dir = DataFolder(deps.env);
  std::string error;
  platform::RunResult result;
  // A data folder that cannot be created skips Run entirely. It is reported through the same path
  // as a failed run, which returns kExitRunFailed.
  if (!EnsureDataFolder(data_dir, error)) {
    result.error = error;
  } else {
    platform::AppSpec spec;
    spec.product_name = std::string(config::kProductName);
    spec.version = std::string(config::kVersion);
    spec.data_dir = data_dir.string();
    spec.window = context.main_window;
    spec.scheme = std::string(config::kAppScheme);
    spec.trusted_origin = std::string(config::kAppOrigin);
    spec.sandbox_scheme = std::string(config::kSandboxScheme);
    spec.sandbox_origin = std::string(config::kSandboxOrigin);
    spec.start_uri = std::string(config::kStartUri);
    spec.user_script = context.document_start_script;
    spec.bridge_name = std::string(config::kBridgeName);
    spec.automation = options.automation;
    spec.automation_name = std::string(config::kAutomationName);
    spec.developer_extras = kDebugBuild;
    spec.open_inspector = kDebugBuild && options.devtools;
    spec.preferred_languages = PreferredLanguageTags(platform.DesktopLanguageNames());
    spec.notification_origins = {std::string(config::kAppOrigin)};

    // Both servers read from the same table the context validated.
    AssetServer assets(context.assets, context.content_security_policy);
    SandboxPageServer sandbox_pages(context.assets);

    // The client falls back to the same built-in provider as the page's policy when no override
    // names one.
    const auto domain = context.env.values.find("auth0Domain");
    // The override from the resolved environment wins; otherwise the default from CspOrigins is
    // used. A value that is not an origin yields nullopt, and the navigation policy is then built
    // with no identity provider.
    const std::optional<Origin> identity_provider = IdentityProviderOrigin(
        domain != context.env.values.end() ? domain->second : CspOrigins{}.identity_provider);
    if (!identity_provider) {
      log << "nimbrel: auth0Domain is not an origin; the identity provider's pages will not "
             "load in the window\n";
    }
    const NavigationPolicy navigation(config::kAppOrigin, identity_provider,
                                      config::kSandboxOrigin);

    std::unique_ptr<platform::SecretStore> secrets = platform.CreateSecretStore(data_dir.string());
    StorageKeyService storage_key(secrets.get(), data_dir / "keys");

    // Named in the log so that a report of a rendering fault can be matched to the engine.
    const platform::WebEngineInfo engine = platform.WebEngine();
    log << "nimbrel: web engine " << engine.name << " " << engine.version << "\n";

    BridgeRouter bridge(
        context.bridge_token,
        BridgeServices{url_opener.get(), &deep_links, &storage_key, engine.name, engine.version});
    platform::WebView* main_view = nullptr;
    // Emits only while a main view exists and is still on the app origin; otherwise it returns
    // false and sends nothing. Links form a JSON array, each element as JsonQuote renders it, with
    // a comma before every element after the first.
    deep_links.SetEmitter([&main_view](const std::vector<std::string>& links) {
      if (main_view == nullptr || !IsSameOrigin(main_view->Uri(), config::kAppOrigin)) {
        return false;
      }
      std::string payload = "[";
      for (const auto& link : links) {
        if (payload.size() > 1) payload += ",";
        payload += JsonQuote(link);
      }
      payload += "]";
      main_view->RunScript(BuildEmitScript("deep-link", payload, config::kAppOrigin));
      return true;
    });

    platform::AppServices services;
    services.scheme = &assets;
    services.sandbox_pages = &sandbox_pages;
    services.bridge = &bridge;
    services.command_lines = &deep_links;
    // Records the view for the deep-link emitter and gives the window and view to the bridge.
    services.on_main_window = [&](platform::Window* window, platform::WebView* view) {
      main_view = view;
      bridge.SetMainWindow(window, view);
    };
    services.navigation = [&navigation](const platform::NavigationRequest& request) {
      return navigation.Decide(request);
    };
    // The platform may supply no opener, and outside addresses are then dropped.
    services.open_externally = [&url_opener, &log](const std::string& url) {
      if (!url_opener) return;
      url_opener->Open(url, [&log](std::optional<std::string> error) {
        // The address may carry personal data; the reason is enough to diagnose.
        if (error) log << "nimbrel: could not open an outside address: " << *error << "\n";
      });
    };
    services.permission = [](platform::PermissionKind kind, const std::string& requester_uri) {
      return IsPermissionGranted(kind, requester_uri, config::kAppOrigin);
    };
    services.on_page_changed = [&deep_links] { deep_links.OnPageChanged(); };
    CrashReloadLimiter crashes;
    // Each crash is checked against the limiter at the current time. When the limiter refuses, the
    // log names the count that tripped it: the limit plus one, so 4 for a limit of 3.
    services.reload_after_crash = [&crashes, &log] {
      if (crashes.OnCrash(CrashReloadLimiter::Clock::now())) return true;
      log << "nimbrel: the page crashed its content process " << kCrashReloadLimit + 1
          << " times within " << kCrashReloadWindow.count() << " s; not reloading it again\n";
      return false;
    };
    services.on_first_load_started = [&assets] { assets.WarmEntryPage(); };
    result = app->Run(spec, services, argv);
  }
  // Any error text takes precedence. Otherwise the application's own exit code passes through
  // unchanged; for example, 7 stays 7.
  if (!result.error.empty()) {
    log << "error while running application: " << result.error << "\n";
    return kExitRunFailed;
  }
  return result.exit_code;
}

}  // namespace nimbrel
