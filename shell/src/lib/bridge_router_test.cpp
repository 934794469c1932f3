/*
 * Tests BridgeRouter by feeding it JSON bridge messages through a fixture that wires fake window,
 * web view and URL opener objects together with a real DeepLinkIntake and StorageKeyService. Every
 * message goes through OnMessage with the token "tok" and a page address on the app origin. The
 * reply callback must fire exactly once, before OnMessage returns. The fakes record what they were
 * asked to do, so tests check side effects as well as replies. Each test gets its own temporary
 * folder for the storage key files, and the folder is removed again when the fixture is destroyed.
 */
#include "lib/bridge_router.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "lib/deep_links.h"
#include "lib/key_material.h"
#include "lib/storage_key.h"

namespace nimbrel {
namespace {

// Records each action name in `calls`, in call order. `maximized` is the only state: Maximize and
// Unmaximize set it, IsMaximized reads it, and tests may also write it directly to mimic a change
// made outside the router.
struct FakeWindow : platform::Window {
  void Present() override { calls.push_back("present"); }
  void Minimize() override { calls.push_back("minimize"); }
  void Maximize() override {
    maximized = true;
    calls.push_back("maximize");
  }
  void Unmaximize() override {
    maximized = false;
    calls.push_back("unmaximize");
  }
  bool IsMaximized() const override { return maximized; }
  void ToggleFullscreen() override { calls.push_back("fullscreen"); }
  void Close() override { calls.push_back("close"); }
  void StartDragging() override { calls.push_back("drag"); }
  bool maximized = false;
  std::vector<std::string> calls;
};

struct FakeView : platform::WebView {
  void LoadUri(const std::string&) override {}
  std::string Uri() const override { return "app://localhost/"; }
  void ExecuteEditCommand(platform::EditCommand) override {}
  void RunScript(const std::string&) override {}
};

// Completes synchronously, so the router's reply is produced during Open. `done` gets an error
// text when `fail` is set and std::nullopt otherwise, and every requested URL lands in `opened`,
// whether or not it succeeds.
struct FakeOpener : platform::UrlOpener {
  void Open(const std::string& url, std::function<void(std::optional<std::string>)> done) override {
    opened.push_back(url);
    done(fail ? std::optional<std::string>("no application") : std::nullopt);
  }
  std::vector<std::string> opened;
  bool fail = false;
};

class BridgeOpsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so `folder_` exists before `storage_key_` uses it. The
  // random seed and the test name in the folder name keep separate runs and tests from sharing key
  // files.
  BridgeOpsTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("nimbrel-bridge-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        deep_links_({"nimbrel://cold"}),
        storage_key_(nullptr, folder_ / "keys"),
        router_("tok",
                BridgeServices{&opener_, &deep_links_, &storage_key_, "WebKitGTK", "2.50.6"}) {
    // Clearing first means a folder left behind by an aborted run cannot leak an old key into this
    // test.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Window operations fail with "the main window is not available" until a window is attached,
    // as the last part of WindowOperationsActAndReportTheirState shows.
    router_.SetMainWindow(&window_, &view_);
  }
  ~BridgeOpsTest() override { std::filesystem::remove_all(folder_); }

  // `args_json` is pasted in raw, so cases can send arrays, scalars or malformed shapes. The
  // callback captures locals by reference, so it is only valid because the reply must arrive
  // before OnMessage returns, which the count check confirms.
  platform::BridgeReply Call(std::string_view op, std::string_view args_json) {
    const std::string message = "{\"op\":\"" + std::string(op) +
                                "\",\"args\":" + std::string(args_json) + ",\"token\":\"tok\"}";
    platform::BridgeReply result;
    int replies = 0;
    router_.OnMessage("app://localhost/r/1", message, [&](platform::BridgeReply reply) {
      result = std::move(reply);
      ++replies;
    });
    EXPECT_EQ(replies, 1) << message;
    return result;
  }

  std::filesystem::path folder_;
  FakeWindow window_;
  FakeView view_;
  FakeOpener opener_;
  DeepLinkIntake deep_links_;
  StorageKeyService storage_key_;
  // Declared last so the opener, deep-link intake and storage key service it points to are built
  // before it and destroyed after it.
  BridgeRouter router_;
};

// Table-driven: a success case compares the whole payload, and a failure case only looks for a
// fragment of the message. The two checks after the loop prove that rejected calls never reached
// the opener or the window.
TEST_F(BridgeOpsTest, ValidatesArgumentsOfEveryOperation) {
  const struct {
    const char* op;
    const char* args;
    bool ok;
    const char* answer;  // payload on success, a part of the message on failure
  } cases[] = {
      {"app.version", "null", true, "\"1.138.0\""},
      {"app.version", "{}", true, "\"1.138.0\""},
      {"app.version", "[1]", false, "takes no arguments"},
      {"app.version", "{\"x\":1}", false, "takes no arguments"},
      {"app.engine", "null", true, "{\"name\":\"WebKitGTK\",\"version\":\"2.50.6\"}"},
      {"window.isMaximized", "null", true, "false"},
      {"window.isMaximized", "true", false, "takes no arguments"},
      {"window.minimize", "null", true, "null"},
      {"window.minimize", "\"now\"", false, "takes no arguments"},
      {"window.unmaximize", "{}", true, "null"},
      {"window.startDragging", "null", true, "null"},
      {"window.startDragging", "{\"button\":1}", false, "takes no arguments"},
      {"window.close", "0", false, "takes no arguments"},
      {"deepLink.getCurrent", "null", true, "\"nimbrel://cold\""},
      {"deepLink.getCurrent", "{\"a\":null}", false, "takes no arguments"},
      {"deepLink.listen", "[]", false, "takes no arguments"},
      {"auth.storageKey", "{\"reset\":true}", false, "takes no arguments"},
      {"url.open", "{\"url\":\"https://example.com/a?b#c\"}", true, "null"},
      {"url.open", "{\"url\":\"mailto:a@b.c\",\"with\":null}", true, "null"},
      {"url.open", "{\"url\":\"tel:+4912345\"}", true, "null"},
      {"url.open", "null", false, "expects {\"url\": <string>}"},
      {"url.open", "\"https://example.com\"", false, "expects {\"url\": <string>}"},
      {"url.open", "{\"url\":5}", false, "expects {\"url\": <string>}"},
      {"url.open", "{}", false, "expects {\"url\": <string>}"},
      {"url.open", "{\"url\":\"https://x.test\",\"with\":\"firefox\"}", false, "default handler"},
      {"url.open", "{\"url\":\"https://x.test\",\"target\":\"_self\"}", false, "\"target\""},
      {"url.open", "{\"url\":\"file:///etc/passwd\"}", false, "only opens mailto:"},
      {"url.open", "{\"url\":\"javascript:alert(1)\"}", false, "only opens mailto:"},
      {"url.open", "{\"url\":\"nimbrel://settings\"}", false, "only opens mailto:"},
      {"url.open", "{\"url\":\"//example.com\"}", false, "only opens mailto:"},
      {"url.open", "{\"url\":\"https:///nohost\"}", false, "only opens mailto:"},
      {"url.open", "{\"url\":\" https://x.test\"}", false, "only opens mailto:"},
      {"window.fly", "null", false, "unknown host operation \"window.fly\""},
      {"", "null", false, "unknown host operation \"\""},
  };
  for (const auto& c : cases) {
    const auto reply = Call(c.op, c.args);
    EXPECT_EQ(reply.ok, c.ok) << c.op << " " << c.args << ": " << reply.payload;
    if (c.ok) {
      EXPECT_EQ(reply.payload, c.answer) << c.op << " " << c.args;
    } else {
      EXPECT_NE(reply.payload.find(c.answer), std::string::npos) << c.op << " " << reply.payload;
    }
  }
  // The order follows the table. `"with":null` counts as absent, while any other `with` or
  // `target` value rejects the call before the opener is reached.
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"https://example.com/a?b#c", "mailto:a@b.c",
                                                      "tel:+4912345"}));
  // isMaximized only reads state and leaves no entry, and window.close with argument 0 was
  // rejected, so it adds no "close".
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"minimize", "unmaximize", "drag"}));
}

TEST_F(BridgeOpsTest, WindowOperationsActAndReportTheirState) {
  EXPECT_EQ(Call("window.maximize", "null").payload, "null");
  EXPECT_EQ(Call("window.isMaximized", "null").payload, "true");
  window_.maximized = false;  // e.g. restored by the window manager
  EXPECT_EQ(Call("window.isMaximized", "null").payload, "false");
  EXPECT_TRUE(Call("window.close", "null").ok);
  EXPECT_EQ(window_.calls.back(), "close");

  // Detaching the window makes later window operations fail instead of reaching the freed fakes.
  router_.SetMainWindow(nullptr, nullptr);
  const auto gone = Call("window.isMaximized", "null");
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.payload, "the main window is not available");
}

// The opener's error text is appended after the fixed prefix "could not open the address: ".
TEST_F(BridgeOpsTest, OpenUrlFailureRejectsTheCall) {
  opener_.fail = true;
  const auto reply = Call("url.open", "{\"url\":\"https://example.com\"}");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload, "could not open the address: no application");
}

// deepLink.listen pushes the held cold-start link through the emitter once, after which getCurrent
// reports null. The storage key must come back identical for null and {} arguments. The service
// here is built with a null first argument, and its reply reports "protected":false.
TEST_F(BridgeOpsTest, ListenFlushesHeldLinksAndStorageKeyIsStable) {
  std::vector<std::vector<std::string>> delivered;
  deep_links_.SetEmitter([&](const std::vector<std::string>& links) {
    delivered.push_back(links);
    return true;
  });
  EXPECT_TRUE(Call("deepLink.listen", "null").ok);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (std::vector<std::string>{"nimbrel://cold"}));
  // Delivered once: the page cannot have it a second time by asking.
  EXPECT_EQ(Call("deepLink.getCurrent", "null").payload, "null");

  const auto first = Call("auth.storageKey", "null");
  const auto second = Call("auth.storageKey", "{}");
  ASSERT_TRUE(first.ok) << first.payload;
  EXPECT_EQ(first.payload, second.payload);
  EXPECT_NE(first.payload.find("\"protected\":false"), std::string::npos);
}

TEST(BridgeEmitTest, EventScriptOnlyRunsOnOurOriginAndQuotesThePayload) {
  const std::string script =
      BuildEmitScript("deep-link", "[\"nimbrel://a</script>\"]", "app://localhost");
  // rfind with position 0 can only match at the start, so this is a starts-with check for the
  // origin guard.
  EXPECT_EQ(script.rfind("if (location.origin === \"app://localhost\"", 0), 0u) << script;
  // The payload must appear unchanged, "</script>" included, as the second argument to __emit.
  EXPECT_NE(script.find("__emit(\"deep-link\", [\"nimbrel://a</script>\"]);"), std::string::npos);
}

}  // namespace
}  // namespace nimbrel
