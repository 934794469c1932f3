/*
 * Checks that the sandbox server serves only the exact preview path, with the policy and nosniff
 * headers. It also checks that the policy text excludes the app's scheme, plain http and 'self'.
 */
#include "lib/sandbox_page.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/asset_table.h"

namespace nimbrel {
namespace {

// Returns the first header with that name, or the sentinel "<absent>", so a missing header never
// equals a real value.
std::string Header(const platform::SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

TEST(SandboxPageServerTest, ServesOnlyThePreviewPageWithTheSandboxPolicy) {
  SandboxPageServer server(EmbeddedAssetTable());

  // The query is cut off before matching, so the versioned form must serve the same page. Each
  // body must contain the sandbox page's marker attribute.
  for (const char* target : {"/sandbox/html-preview.html", "/sandbox/html-preview.html?v=2"}) {
    const auto page = server.Handle(target);
    EXPECT_EQ(page.status, 200) << target;
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(Header(page, "Content-Security-Policy"), kSandboxContentSecurityPolicy);
    EXPECT_EQ(Header(page, "X-Content-Type-Options"), "nosniff");
    EXPECT_NE(std::string(page.body->begin(), page.body->end()).find("data-page=\"sandbox\""),
              std::string::npos);
  }

  // The app's pages and scripts are never served from the sandbox origin, not even through the
  // entry-page fallback the app's own scheme has.
  for (const char* target : {"/", "/index.html", "/assets/index-0123456789abcdef0123456789abcdef.js",
                             "/settings/account", "/sandbox/", "/sandbox/html-preview.html/x",
                             "/%73andbox/html-preview.html", "//sandbox/html-preview.html"}) {
    // Error responses must lack the policy header too, since Handle adds it only to a served page.
    const auto other = server.Handle(target);
    EXPECT_EQ(other.status, 404) << target;
    EXPECT_EQ(Header(other, "Content-Security-Policy"), "<absent>") << target;
  }
}

TEST(SandboxPageServerTest, ABuildWithoutThePageAnswersNotFound) {
  // An empty table has no entry for the page, which Handle reports as 404 rather than 500.
  SandboxPageServer server(AssetTable({}, {}));
  EXPECT_EQ(server.Handle("/sandbox/html-preview.html").status, 404);
}

// Checks the constant's text itself, so an edit to the policy string fails here even when the
// served header still matches the constant.
TEST(SandboxPageServerTest, ThePolicyLetsPagesRunTheirOwnCodeButNotReachTheApp) {
  const std::string policy(kSandboxContentSecurityPolicy);
  EXPECT_NE(policy.find("'unsafe-inline'"), std::string::npos);
  EXPECT_NE(policy.find("connect-src https: wss:"), std::string::npos);
  EXPECT_NE(policy.find("form-action 'none'"), std::string::npos);
  EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
  // Neither the app's scheme nor plain http is a source the page may load or connect to.
  EXPECT_EQ(policy.find("app:"), std::string::npos);
  EXPECT_EQ(policy.find("http:"), std::string::npos);
  EXPECT_EQ(policy.find("'self'"), std::string::npos);
}

}  // namespace
}  // namespace nimbrel
