/*
 * Pins the fixed configuration: identity constants, the main window spec and the menu's shape. It
 * also checks how DataFolder resolves the per-user folder from an injected variable lookup, and
 * how the URL policy decides which addresses can be opened and which count as the app's own
 * origin.
 */
#include "lib/config.h"

#include <gtest/gtest.h>

#include <map>

#include "lib/data_folder.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

using platform::MenuAction;

TEST(ConfigTest, IdentityAndMainWindow) {
  EXPECT_EQ(config::kProductName, "Nimbrel");
  EXPECT_EQ(config::kVersion, "1.138.0");
  EXPECT_EQ(config::kIdentifier, "com.vantorix.nimbrel");
  const auto window = config::MainWindow();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Nimbrel");
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(1460, 960));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(800, 600));
  EXPECT_TRUE(window.resizable && window.decorated && window.visible);
  EXPECT_FALSE(window.maximized || window.fullscreen);
}

// Each submenu is reduced to its title and its list of actions. Relabelling an item passes, but
// adding, removing or reordering one fails.
TEST(ConfigTest, MenuHasFourSubmenusInOrder) {
  const auto menu = config::ApplicationMenu();
  std::vector<std::pair<std::string, std::vector<MenuAction>>> shape;
  for (const auto& submenu : menu) {
    std::vector<MenuAction> actions;
    for (const auto& item : submenu.items) actions.push_back(item.action);
    shape.emplace_back(submenu.title, actions);
  }
  using A = MenuAction;
  const decltype(shape) expected = {
      {"Nimbrel",
       {A::kAbout, A::kSeparator, A::kHide, A::kHideOthers, A::kShowAll, A::kSeparator, A::kQuit}},
      {"Edit", {A::kUndo, A::kRedo, A::kSeparator, A::kCut, A::kCopy, A::kPaste, A::kSelectAll}},
      {"View", {A::kToggleFullScreen}},
      {"Window", {A::kMinimize, A::kMaximize, A::kCloseWindow}},
  };
  EXPECT_EQ(shape, expected);
}

TEST(DataFolderTest, FollowsXdgRules) {
  // The lookup answers from `vars` and returns std::nullopt for names that are not in the map, so
  // each case sets exactly the variables it wants. DataFolder runs at once, so the by-reference
  // capture never outlives `vars`.
  const auto folder = [](std::map<std::string, std::string> vars) {
    return DataFolder([&](const char* name) -> std::optional<std::string> {
             auto it = vars.find(name);
             if (it == vars.end()) return std::nullopt;
             return it->second;
           })
        .string();
  };
  EXPECT_EQ(folder({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}),
            "/x/data/com.vantorix.nimbrel");
  EXPECT_EQ(folder({{"HOME", "/home/u"}}), "/home/u/.local/share/com.vantorix.nimbrel");
  // Relative and empty values are invalid by the XDG rules and fall back to the home folder.
  EXPECT_EQ(folder({{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}}),
            "/home/u/.local/share/com.vantorix.nimbrel");
  EXPECT_EQ(folder({{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}),
            "/home/u/.local/share/com.vantorix.nimbrel");
}

// The scheme check ignores case ("HTTP" passes). A leading space, a bare scheme word, a
// scheme-relative "//" and the empty string are all refused.
TEST(UrlPolicyTest, OpenerAcceptsOnlyMailTelephoneAndWeb) {
  const struct {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://example.com/a", true},
      {"HTTP://example.com", true},
      {"mailto:a@b.c", true},
      {"tel:+4912345", true},
      {"file:///etc/passwd", false},
      {"app://localhost/", false},
      {"nimbrel://settings", false},
      {"javascript:alert(1)", false},
      {"//example.com", false},
      {"https", false},
      {"", false},
      {" https://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

// A matching prefix only counts when nothing, a path or a query follows it. A longer host, a port
// or a user part after "localhost" makes it a different origin.
TEST(UrlPolicyTest, SameOriginIsExact) {
  EXPECT_TRUE(IsSameOrigin("app://localhost", "app://localhost"));
  EXPECT_TRUE(IsSameOrigin("app://localhost/r/1?x#y", "app://localhost"));
  EXPECT_TRUE(IsSameOrigin("app://localhost?x", "app://localhost"));
  EXPECT_FALSE(IsSameOrigin("app://localhost.evil.com/", "app://localhost"));
  EXPECT_FALSE(IsSameOrigin("app://localhost:8080/", "app://localhost"));
  EXPECT_FALSE(IsSameOrigin("app://localhost@evil/", "app://localhost"));
  EXPECT_FALSE(IsSameOrigin("https://evil.com/app://localhost/", "app://localhost"));
  EXPECT_FALSE(IsSameOrigin("", "app://localhost"));
}

}  // namespace
}  // namespace nimbrel
