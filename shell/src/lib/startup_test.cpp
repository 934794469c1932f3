/*
 * Tests RunShell against a fake platform that records each call in order. The fake captures the
 * spec and the start page, and through an inspect hook lets tests call the service callbacks while
 * Run is under way. Each test uses a per-process temporary data folder that is removed afterwards,
 * and swaps single StartupDeps members to reach the thread, context, run, display and override
 * paths. A last test drives CrashReloadLimiter directly with chosen time points.
 */
#include "lib/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "lib/config.h"
#include "lib/crash_recovery.h"

namespace nimbrel {
namespace {

// Records what start-up asks of the platform, in order.
struct FakePlatform : platform::Platform {
  // The services point at locals of RunShell that live only during Run. That is why the start page
  // is fetched, and inspect called, in here rather than after RunShell returns.
  struct App : platform::Application {
    explicit App(FakePlatform& owner) : owner(owner) {}
    void SetMenu(platform::MenuBar menu) override {
      owner.calls.push_back("menu");
      owner.menu = std::move(menu);
    }
    platform::RunResult Run(const platform::AppSpec& spec, const platform::AppServices& services,
                            const std::vector<std::string>&) override {
      owner.calls.push_back("run");
      owner.spec = spec;
      owner.start_page = services.scheme->Handle("/");
      if (owner.inspect) owner.inspect(services);
      return owner.run_result;
    }
    FakePlatform& owner;
  };

  // A non-empty value makes RunShell stop before creating anything.
  std::optional<std::string> DisplayProblem() override { return display_problem; }
  std::unique_ptr<platform::Application> CreateApplication(const std::string& id,
                                                           bool unique) override {
    calls.push_back("builder " + id + (unique ? " unique" : " non-unique"));
    return std::make_unique<App>(*this);
  }
  // Gives a predictable expression, so the user-script test can look for "post_nimbrel".
  std::string BridgePostExpression(const std::string& name) override { return "post_" + name; }
  // Returning no opener exercises the null branch of open_externally.
  std::unique_ptr<platform::UrlOpener> CreateUrlOpener() override {
    calls.push_back("url-opener");
    return nullptr;
  }
  // With no store, the key service receives a null secret store.
  std::unique_ptr<platform::SecretStore> CreateSecretStore(const std::string&) override {
    return nullptr;
  }
  platform::WebEngineInfo WebEngine() override { return {"TestEngine", "9.8.7"}; }
  std::vector<std::string> DesktopLanguageNames() override { return languages; }

  std::optional<std::string> display_problem;
  std::vector<std::string> languages = {"C"};
  platform::RunResult run_result;
  std::function<void(const platform::AppServices&)> inspect;
  std::vector<std::string> calls;
  platform::MenuBar menu;
  platform::AppSpec spec;
  platform::SchemeResponse start_page;
};

class StartupTest : public ::testing::Test {
 protected:
  // The process id keeps separate test processes from sharing a folder. Only XDG_DATA_HOME is
  // answered, so the data folder lands under the temporary path.
  StartupTest()
      : data_home_(std::filesystem::temp_directory_path() /
                   ("nimbrel-startup-" + std::to_string(getpid()))) {
    deps_.log = &log_;
    deps_.env = [this](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "XDG_DATA_HOME") return data_home_.string();
      return std::nullopt;
    };
  }
  // Removes the data folder that RunShell created under the temporary path.
  ~StartupTest() override { std::filesystem::remove_all(data_home_); }

  // Prepends a program name because RunShell skips argv[0].
  int Run(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "/usr/bin/nimbrel");
    return RunShell(platform_, args, deps_);
  }

  std::filesystem::path data_home_;
  FakePlatform platform_;
  StartupDeps deps_;
  std::ostringstream log_;
};

// The runner wraps the real one to record the requested size and the thread the body ran on.
// --automation makes the builder non-unique. The recorded order must follow RunShell's numbered
// steps.
TEST_F(StartupTest, RunsTheStepsInOrderOnAContextThreadWithAnEightMebibyteStack) {
  std::size_t requested_stack = 0;
  pthread_t context_thread{};
  deps_.run_thread = [&](std::size_t stack, const std::function<void()>& body) {
    requested_stack = stack;
    return RunOnThreadWithStack(stack, [&] {
      context_thread = pthread_self();
      body();
    });
  };
  platform_.run_result.exit_code = 0;
  EXPECT_EQ(Run({"--automation", "--env", "appStage=local", "nimbrel://settings/people"}), kExitOk);
  EXPECT_EQ(requested_stack, 8u * 1024 * 1024);
  EXPECT_FALSE(pthread_equal(context_thread, pthread_self()));
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"builder com.vantorix.nimbrel non-unique",
                                                       "url-opener", "menu", "run"}));
  EXPECT_EQ(platform_.menu.size(), 4u);
  EXPECT_EQ(platform_.spec.start_uri, "app://localhost/");
  EXPECT_EQ(platform_.spec.data_dir, (data_home_ / "com.vantorix.nimbrel").string());
  EXPECT_TRUE(std::filesystem::is_directory(platform_.spec.data_dir));
  EXPECT_TRUE(platform_.spec.automation);
  EXPECT_EQ(platform_.spec.window.title, "Nimbrel");
  // The window and taskbar icon is the logo the client build carries.
  const auto& icon = platform_.spec.window.icon_png;
  ASSERT_GT(icon.size(), 8u);
  // Bytes 1 to 3 of the standard PNG signature spell "PNG".
  EXPECT_EQ(std::string(icon.begin() + 1, icon.begin() + 4), "PNG");
  // The --env override appears in the user script as JSON, next to the fake post expression.
  EXPECT_NE(platform_.spec.user_script.find("{\"appStage\":\"local\"}"), std::string::npos);
  EXPECT_NE(platform_.spec.user_script.find("const post = post_nimbrel;"), std::string::npos);
  EXPECT_EQ(platform_.start_page.status, 200);
  // The default "C" locale alone yields no language tags.
  EXPECT_TRUE(platform_.spec.preferred_languages.empty());
  EXPECT_EQ(platform_.spec.notification_origins, (std::vector<std::string>{"app://localhost"}));
  // The engine's version is the one line a normal start writes.
  EXPECT_EQ(log_.str(), "nimbrel: web engine TestEngine 9.8.7\n");
}

TEST_F(StartupTest, TheWebViewGetsTheDesktopsLanguages) {
  // Traced against the expected list: "de_AT.UTF-8@euro" becomes "de-AT", and the repeated "de_AT"
  // is dropped. "de.UTF-8" becomes "de", "sr_RS@latin" becomes "sr-RS", and "en_us.ISO-8859-1"
  // becomes "en-US" with the region uppercased. "POSIX", "x" and "C" give nothing.
  platform_.languages = {"de_AT.UTF-8@euro", "de_AT", "de.UTF-8", "de", "sr_RS@latin", "POSIX", "x",
                         "en_us.ISO-8859-1", "fr",    "C"};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(platform_.spec.preferred_languages,
            (std::vector<std::string>{"de-AT", "de", "sr-RS", "en-US", "fr"}));
}

// Calls the callback limit-plus-one times during Run. With a limit of 3, the first three reloads
// are allowed and the fourth is refused and logged.
TEST_F(StartupTest, ACrashedPageIsReloadedWithinALimit) {
  std::vector<bool> reloads;
  platform_.inspect = [&](const platform::AppServices& services) {
    ASSERT_TRUE(services.reload_after_crash);
    for (std::size_t i = 0; i <= kCrashReloadLimit; ++i)
      reloads.push_back(services.reload_after_crash());
  };
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(reloads, (std::vector<bool>{true, true, true, false}));
  EXPECT_NE(log_.str().find("crashed its content process 4 times within 60 s; not reloading"),
            std::string::npos)
      << log_.str();
}

TEST_F(StartupTest, ThreadCreationFailureIsFatal) {
  bool body_ran = false;
  // This runner never calls the body, so the context builder must never run.
  deps_.run_thread = [](std::size_t, const std::function<void()>&) { return false; };
  deps_.build_context = [&](const ContextInputs& inputs) {
    body_ran = true;
    return BuildStaticContext(inputs);
  };
  EXPECT_EQ(Run(), kExitThreadFailed);
  EXPECT_EQ(log_.str(), "unable to create thread with 8MiB stack\n");
  EXPECT_FALSE(body_ran);
  EXPECT_EQ(std::count(platform_.calls.begin(), platform_.calls.end(), "run"), 0);
}

TEST_F(StartupTest, ContextFailureIsFatalWhetherReportedOrThrown) {
  deps_.build_context = [](const ContextInputs&) { return ContextResult{std::nullopt, "boom"}; };
  EXPECT_EQ(Run(), kExitContextFailed);
  EXPECT_EQ(log_.str(), "the generated application context failed during creation: boom\n");

  log_.str("");
  deps_.build_context = [](const ContextInputs&) -> ContextResult {
    throw std::runtime_error("thrown");
  };
  EXPECT_EQ(Run(), kExitContextFailed);
  EXPECT_EQ(log_.str(), "the generated application context failed during creation: thrown\n");

  // A table without an entry page is a build fault caught while building the context.
  log_.str("");
  deps_.build_context = BuildStaticContext;
  // An empty table reaches the real builder, which rejects it before resolving anything.
  deps_.assets = [] { return AssetTable({}, {}); };
  EXPECT_EQ(Run(), kExitContextFailed);
  EXPECT_NE(log_.str().find("has no entry page"), std::string::npos);
  // The fixture's platform keeps its call list across all three runs, so a zero count shows that
  // none of them reached Run.
  EXPECT_EQ(std::count(platform_.calls.begin(), platform_.calls.end(), "run"), 0);
}

// This run has no --automation, so its builder is unique. The calls accumulate, and front() still
// holds this first run's entry.
TEST_F(StartupTest, RunFailureAndExitCodePassThrough) {
  platform_.run_result.error = "web view runtime missing";
  EXPECT_EQ(Run(), kExitRunFailed);
  EXPECT_EQ(log_.str(),
            "nimbrel: web engine TestEngine 9.8.7\n"
            "error while running application: web view runtime missing\n");

  // With no error text, the application's exit code is returned as it is.
  platform_.run_result = {7, ""};
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(platform_.calls.front(), "builder com.vantorix.nimbrel unique");
}

TEST_F(StartupTest, NoDisplayIsOnePlainLineAndNothingIsBuilt) {
  platform_.display_problem = "nimbrel: no display found (DISPLAY is not set).";
  EXPECT_EQ(Run(), kExitNoDisplay);
  EXPECT_EQ(log_.str(), "nimbrel: no display found (DISPLAY is not set).\n");
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(StartupTest, BadOverridesAreReportedAndTheAppStillStarts) {
  deps_.env = [this](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_DATA_HOME") return data_home_.string();
    if (std::string_view(name) == "NIMBREL_ENV_FILE") return "/nonexistent/env.json";
    return std::nullopt;
  };
  // The first --env lacks '=' and the second names a non-http URL. Both are logged, as is the
  // unreadable env file, and Run is still reached.
  EXPECT_EQ(Run({"--env", "apiUrl", "--env", "apiUrl=javascript:alert(1)"}), kExitOk);
  const std::string log = log_.str();
  EXPECT_NE(log.find("nimbrel: ignoring --env \"apiUrl\": expected KEY=VALUE"), std::string::npos);
  EXPECT_NE(log.find("/nonexistent/env.json: the file cannot be read"), std::string::npos);
  EXPECT_NE(log.find("apiUrl \"javascript:alert(1)\" is not an http(s) URL"), std::string::npos);
  EXPECT_EQ(platform_.calls.back(), "run");
}

// The override moves the allowed login origin: with it, port 4000 is allowed and 3000 refused.
// Without it, the built-in provider is allowed, which is the 3000 origin as these expectations
// show. The app origin is allowed in both runs. Microphone is granted to the app origin;
// geolocation is not.
TEST_F(StartupTest, WindowPoliciesFollowTheEffectiveIdentityProvider) {
  using platform::NavigationRequest;
  using platform::NavigationVerdict;
  std::vector<NavigationVerdict> verdicts;
  std::vector<bool> grants;
  platform_.inspect = [&](const platform::AppServices& services) {
    ASSERT_TRUE(services.navigation && services.permission && services.open_externally);
    for (const char* target :
         {"http://127.0.0.1:4000/login", "http://127.0.0.1:3000/login", "app://localhost/"}) {
      verdicts.push_back(
          services.navigation({NavigationRequest::Stage::kMainFrameResponse, target}));
    }
    grants.push_back(
        services.permission(platform::PermissionKind::kMicrophone, "app://localhost/"));
    grants.push_back(
        services.permission(platform::PermissionKind::kGeolocation, "app://localhost/"));
  };
  EXPECT_EQ(Run({"--env", "auth0Domain=http://127.0.0.1:4000"}), kExitOk);
  EXPECT_EQ(verdicts,
            (std::vector<NavigationVerdict>{NavigationVerdict::kAllow, NavigationVerdict::kRefuse,
                                            NavigationVerdict::kAllow}));
  EXPECT_EQ(grants, (std::vector<bool>{true, false}));

  // Without an override the client's built-in provider is the one allowed.
  verdicts.clear();
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(verdicts,
            (std::vector<NavigationVerdict>{NavigationVerdict::kRefuse, NavigationVerdict::kAllow,
                                            NavigationVerdict::kAllow}));
}

TEST(CrashReloadLimiterTest, CountsOnlyTheCrashesOfTheLastMinute) {
  using std::chrono::seconds;
  CrashReloadLimiter limiter;
  const auto t0 = CrashReloadLimiter::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(limiter.OnCrash(t0));
  EXPECT_TRUE(limiter.OnCrash(t0 + seconds(10)));
  EXPECT_TRUE(limiter.OnCrash(t0 + seconds(20)));
  // A fourth crash within 60 s is refused.
  EXPECT_FALSE(limiter.OnCrash(t0 + seconds(30)));
  // The first crash has aged out, but the refused one still counts.
  EXPECT_FALSE(limiter.OnCrash(t0 + seconds(61)));
  // At 95 s the crashes at 10, 20 and 30 have aged out. Only the one at 61 s is left, so this
  // crash is allowed.
  EXPECT_TRUE(limiter.OnCrash(t0 + seconds(95)));
}

}  // namespace
}  // namespace nimbrel
