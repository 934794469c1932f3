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

TEST(NavigationPolicyTest, MainFrameStaysOnOurOriginAndTheIdentityProvider) {
  const NavigationPolicy policy("app://localhost", IdentityProviderOrigin("http://127.0.0.1:3000"));
  const struct {
    Stage stage;
    const char* target;
    bool link, gesture, redirect;
    V verdict;
  } cases[] = {
      // Our own pages, and the identity provider's return to them.
      {Stage::kAction, "app://localhost/settings", true, true, false, V::kAllow},
      {Stage::kAction, "app://localhost/?code=1", false, false, true, V::kLoadInView},
      {Stage::kMainFrameResponse, "app://localhost/", false, false, false, V::kAllow},
      {Stage::kAction, "app://evil/", false, false, false, V::kRefuse},
      {Stage::kAction, "app://localhost.evil/", true, true, false, V::kRefuse},
      // The identity provider, exactly.
      {Stage::kAction, "http://127.0.0.1:3000/authorize?x", true, true, false, V::kAllow},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3000/login", false, false, false, V::kAllow},
      {Stage::kMainFrameResponse, "https://127.0.0.1:3000/login", false, false, false,
       V::kOpenExternally},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3001/", false, false, false,
       V::kOpenExternally},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3000.evil.test/", false, false, false,
       V::kRefuse},
      {Stage::kMainFrameResponse, "http://127.0.0.1:3000@evil.test/", false, false, false,
       V::kOpenExternally},
      {Stage::kMainFrameResponse, "http://localhost:3000/", false, false, false,
       V::kOpenExternally},
      // Other sites: pressed links leave for the browser, other loads may be frames'.
      {Stage::kAction, "https://example.com/", true, true, false, V::kOpenExternally},
      {Stage::kAction, "https://example.com/", true, false, false, V::kRefuse},
      {Stage::kAction, "https://example.com/embed", false, false, false, V::kAllow},
      {Stage::kAction, "https://example.com/", false, false, true, V::kAllow},
      {Stage::kAction, "http://127.0.0.1:3000.evil.test/", true, true, false, V::kRefuse},
      {Stage::kMainFrameResponse, "https://example.com/", false, false, false, V::kOpenExternally},
      // New windows never open here.
      {Stage::kNewWindow, "https://example.com/", true, true, false, V::kOpenExternally},
      {Stage::kNewWindow, "https://example.com/", false, false, false, V::kRefuse},
      {Stage::kNewWindow, "app://localhost/r/1", true, true, false, V::kRefuse},
      {Stage::kNewWindow, "file:///etc/passwd", true, true, false, V::kRefuse},
      // Other schemes.
      {Stage::kAction, "mailto:a@b.c", true, true, false, V::kOpenExternally},
      {Stage::kAction, "tel:+49", false, false, false, V::kRefuse},
      {Stage::kAction, "file:///etc/passwd", true, true, false, V::kRefuse},
      {Stage::kAction, "nimbrel://settings", true, true, false, V::kRefuse},
      {Stage::kAction, "javascript:alert(1)", true, true, false, V::kRefuse},
      {Stage::kAction, "file:///etc/passwd", false, false, true, V::kRefuse},
      {Stage::kAction, "about:blank", false, false, false, V::kAllow},
      {Stage::kAction, "about:srcdoc", false, false, false, V::kAllow},
      {Stage::kMainFrameResponse, "blob:app://localhost/5f1c", false, false, false, V::kAllow},
      {Stage::kMainFrameResponse, "file:///etc/passwd", false, false, false, V::kRefuse},
      {Stage::kMainFrameResponse, "nimbrel://settings", false, false, false, V::kRefuse},
  };
  for (const auto& c : cases) {
    NavigationRequest request{c.stage, c.target, c.link, c.gesture, c.redirect};
    EXPECT_EQ(policy.Decide(request), c.verdict)
        << c.target << " stage=" << static_cast<int>(c.stage) << " link=" << c.link
        << " gesture=" << c.gesture << " redirect=" << c.redirect;
  }
}

TEST(NavigationPolicyTest, WithoutAnIdentityProviderOnlyOurOriginLoads) {
  const NavigationPolicy policy("app://localhost", std::nullopt);
  EXPECT_EQ(
      policy.Decide({Stage::kMainFrameResponse, "http://127.0.0.1:3000/", false, false, false}),
      V::kOpenExternally);
  EXPECT_EQ(policy.Decide({Stage::kMainFrameResponse, "app://localhost/", false, false, false}),
            V::kAllow);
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
