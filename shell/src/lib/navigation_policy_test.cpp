#include "lib/navigation_policy.h"

#include <gtest/gtest.h>

#include "lib/permission_policy.h"

namespace nimbrel {
namespace {

using Stage = NavigationRequest::Stage;
using V = NavigationVerdict;

TEST(OriginTest, ParsesStrictlyAndComparesParts) {
  const auto o = [](const char* url) { return ParseOrigin(url); };
  EXPECT_EQ(o("HTTP://Example.COM/a"), (Origin{"http", "example.com", 80}));
  EXPECT_EQ(o("https://example.com:443/"), o("https://example.com"));
  EXPECT_EQ(o("http://127.0.0.1:3000@evil.test/"), (Origin{"http", "evil.test", 80}));
  EXPECT_EQ(o("app://localhost/x"), (Origin{"app", "localhost", -1}));
  for (const char* bad : {"http://127.0.0.1:3000.evil.test/", "https://", "http:///x", "mailto:a@b",
                          "//example.com", "http://a b/", "http://x:0/", "", "not a url"}) {
    EXPECT_FALSE(o(bad).has_value()) << bad;
  }
}

TEST(OriginTest, IdentityProviderSettingIsAnOriginOnly) {
  EXPECT_EQ(IdentityProviderOrigin("http://127.0.0.1:3000"), (Origin{"http", "127.0.0.1", 3000}));
  EXPECT_EQ(IdentityProviderOrigin("tenant.example.com"),
            (Origin{"https", "tenant.example.com", 443}));
  EXPECT_EQ(IdentityProviderOrigin("https://tenant.example.com/"),
            (Origin{"https", "tenant.example.com", 443}));
  for (const char* bad : {"", "ftp://x.test", "https://x.test/path", "https://u@x.test",
                          "https://x.test?q", "app://localhost", "http://x.test:3000.evil"}) {
    EXPECT_FALSE(IdentityProviderOrigin(bad).has_value()) << bad;
  }
}

constexpr auto kLink = NavigationRequest::Trigger::kLinkClick;
constexpr auto kForm = NavigationRequest::Trigger::kFormSubmission;
constexpr auto kScript = NavigationRequest::Trigger::kOther;

TEST(NavigationPolicyTest, MainFrameStaysOnOurOriginAndTheIdentityProvider) {
  const NavigationPolicy policy("app://localhost", IdentityProviderOrigin("http://127.0.0.1:3000"));
  const struct {
    Stage stage;
    const char* target;
    NavigationRequest::Trigger trigger;
    bool gesture, redirect, main_frame_loading;
    V verdict;
  } cases[] = {
      // Our own pages, and the identity provider's return to them: loaded by the host only for
      // the main frame's own load, never for a frame's redirect.
      {Stage::kAction, "app://localhost/settings", kLink, true, false, false, V::kAllow},
      {Stage::kAction, "app://localhost/?code=1", kScript, false, true, true, V::kLoadInView},
      {Stage::kAction, "app://localhost/?code=1", kScript, false, true, false, V::kRefuse},
      {Stage::kMainFrameResponse, "app://localhost/", kScript, false, false, false, V::kAllow},
      {Stage::kAction, "app://evil/", kScript, false, false, false, V::kRefuse},
      {Stage::kAction, "app://localhost.evil/", kLink, true, false, false, V::kRefuse},
      // The identity provider, exactly.
      {Stage::kAction, "http://127.0.0.1:3000/authorize?x", kScript, false, false, false,
       V::kAllow},
      {Stage::kAction, "http://127.0.0.1:3000/u/login", kForm, true, false, false, V::kAllow},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3000/login", kScript, false, false, false,
       V::kAllow},
      {Stage::kMainFrameResponse, "https://127.0.0.1:3000/login", kScript, false, false, false,
       V::kRefuse},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3000.evil.test/", kScript, false, false, false,
       V::kRefuse},
      {Stage::kMainFrameResponse, "http://localhost:3000/", kScript, false, false, false,
       V::kRefuse},
      // Other sites: only a user's press leaves, for the system browser. A script, a redirect or
      // a frame's load goes nowhere, before any request is made.
      {Stage::kAction, "https://example.com/", kLink, true, false, false, V::kOpenExternally},
      {Stage::kAction, "https://example.com/", kForm, true, false, false, V::kOpenExternally},
      {Stage::kAction, "https://example.com/", kLink, false, false, false, V::kRefuse},
      {Stage::kAction, "https://example.com/x", kScript, false, false, false, V::kRefuse},
      {Stage::kAction, "https://example.com/x", kScript, true, false, false, V::kRefuse},
      {Stage::kAction, "https://example.com/", kLink, true, true, true, V::kRefuse},
      {Stage::kAction, "http://127.0.0.1:3000.evil.test/", kLink, true, false, false, V::kRefuse},
      {Stage::kMainFrameResponse, "https://example.com/", kLink, true, false, false, V::kRefuse},
      // New windows never open here.
      {Stage::kNewWindow, "https://example.com/", kLink, true, false, false, V::kOpenExternally},
      {Stage::kNewWindow, "https://example.com/", kScript, false, false, false, V::kRefuse},
      {Stage::kNewWindow, "app://localhost/r/1", kLink, true, false, false, V::kRefuse},
      {Stage::kNewWindow, "file:///etc/passwd", kLink, true, false, false, V::kRefuse},
      // Other schemes.
      {Stage::kAction, "mailto:a@b.c", kLink, true, false, false, V::kOpenExternally},
      {Stage::kAction, "tel:+49", kScript, false, false, false, V::kRefuse},
      {Stage::kAction, "file:///etc/passwd", kLink, true, false, false, V::kRefuse},
      {Stage::kAction, "nimbrel://settings", kLink, true, false, false, V::kRefuse},
      {Stage::kAction, "javascript:alert(1)", kLink, true, false, false, V::kRefuse},
      {Stage::kAction, "file:///etc/passwd", kScript, false, true, false, V::kRefuse},
      {Stage::kAction, "about:blank", kScript, false, false, false, V::kAllow},
      {Stage::kAction, "about:srcdoc", kScript, false, false, false, V::kAllow},
      {Stage::kMainFrameResponse, "blob:app://localhost/5f1c", kScript, false, false, false,
       V::kAllow},
      {Stage::kMainFrameResponse, "file:///etc/passwd", kScript, false, false, false, V::kRefuse},
      {Stage::kMainFrameResponse, "nimbrel://settings", kScript, false, false, false, V::kRefuse},
      // data: passes only as a link (a download of something the page made); as a document of
      // the main frame it is refused like javascript: and file:.
      {Stage::kAction, "data:text/plain,hello", kLink, false, false, false, V::kAllow},
      {Stage::kAction, "data:text/html,<p>x", kScript, false, false, false, V::kRefuse},
      {Stage::kAction, "data:text/html,<p>x", kForm, true, false, false, V::kRefuse},
      {Stage::kAction, "data:text/html,<p>x", kLink, true, true, true, V::kRefuse},
      {Stage::kMainFrameResponse, "data:text/html,<p>x", kLink, true, false, false, V::kRefuse},
      {Stage::kAction, "blob:app://localhost/5f1c", kLink, false, false, false, V::kAllow},
  };
  for (const auto& c : cases) {
    NavigationRequest request{c.stage,   c.target,   c.trigger,
                              c.gesture, c.redirect, c.main_frame_loading};
    EXPECT_EQ(policy.Decide(request), c.verdict)
        << c.target << " stage=" << static_cast<int>(c.stage)
        << " trigger=" << static_cast<int>(c.trigger) << " gesture=" << c.gesture
        << " redirect=" << c.redirect << " loading=" << c.main_frame_loading;
  }
}

TEST(NavigationPolicyTest, FramesHoldOnlyOurPagesAndInlineContent) {
  const NavigationPolicy policy("app://localhost", IdentityProviderOrigin("http://127.0.0.1:3000"));
  const auto frame = [&](const char* target) {
    return policy.Decide({Stage::kSubframeResponse, target});
  };
  for (const char* allowed :
       {"app://localhost/r/1", "about:srcdoc", "about:blank", "blob:app://localhost/5f1c"}) {
    EXPECT_EQ(frame(allowed), V::kAllow) << allowed;
  }
  for (const char* refused :
       {"http://127.0.0.1:3000/authorize", "https://example.com/", "data:text/html,<p>x",
        "app://localhost.evil/", "file:///etc/passwd", "javascript:alert(1)"}) {
    EXPECT_EQ(frame(refused), V::kRefuse) << refused;
  }
}

TEST(NavigationPolicyTest, TheSandboxOriginLoadsInFramesOnly) {
  const NavigationPolicy policy("app://localhost", IdentityProviderOrigin("http://127.0.0.1:3000"),
                                "app-sandbox://localhost");
  const char* page = "app-sandbox://localhost/sandbox/html-preview.html";
  EXPECT_EQ(policy.Decide({Stage::kAction, page}), V::kAllow);
  EXPECT_EQ(policy.Decide({Stage::kSubframeResponse, page}), V::kAllow);
  // It never replaces the app, never opens a window, and is never reached by a redirect.
  EXPECT_EQ(policy.Decide({Stage::kMainFrameResponse, page}), V::kRefuse);
  EXPECT_EQ(policy.Decide({Stage::kNewWindow, page, kLink, true}), V::kRefuse);
  EXPECT_EQ(policy.Decide({Stage::kAction, page, kScript, false, true}), V::kRefuse);
  // Only the one host: any other under the scheme is a stranger.
  for (const char* refused : {"app-sandbox://evil/", "app-sandbox://localhost.evil/x"}) {
    EXPECT_EQ(policy.Decide({Stage::kAction, refused}), V::kRefuse) << refused;
    EXPECT_EQ(policy.Decide({Stage::kSubframeResponse, refused}), V::kRefuse) << refused;
  }
  // Without the setting the scheme is as foreign as any other.
  const NavigationPolicy without("app://localhost", std::nullopt);
  EXPECT_EQ(without.Decide({Stage::kAction, page}), V::kRefuse);
  EXPECT_EQ(without.Decide({Stage::kSubframeResponse, page}), V::kRefuse);
}

TEST(NavigationPolicyTest, WithoutAnIdentityProviderOnlyOurOriginLoads) {
  const NavigationPolicy policy("app://localhost", std::nullopt);
  EXPECT_EQ(policy.Decide({Stage::kMainFrameResponse, "http://127.0.0.1:3000/"}), V::kRefuse);
  EXPECT_EQ(policy.Decide({Stage::kAction, "http://127.0.0.1:3000/"}), V::kRefuse);
  EXPECT_EQ(policy.Decide({Stage::kMainFrameResponse, "app://localhost/"}), V::kAllow);
}

TEST(PermissionPolicyTest, OnlyOurPageGetsWhatTheProductUses) {
  using K = PermissionKind;
  for (K kind :
       {K::kNotifications, K::kMicrophone, K::kCamera, K::kDisplayCapture, K::kDeviceInfo}) {
    EXPECT_TRUE(IsPermissionGranted(kind, "app://localhost/live", "app://localhost"));
    EXPECT_FALSE(IsPermissionGranted(kind, "http://127.0.0.1:3000/login", "app://localhost"));
    EXPECT_FALSE(IsPermissionGranted(kind, "app://localhost.evil/", "app://localhost"));
  }
  EXPECT_FALSE(IsPermissionGranted(K::kGeolocation, "app://localhost/", "app://localhost"));
  EXPECT_FALSE(IsPermissionGranted(K::kOther, "app://localhost/", "app://localhost"));
}

}  // namespace
}  // namespace nimbrel
