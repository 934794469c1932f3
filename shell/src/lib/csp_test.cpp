/*
 * Checks the whole default policy string, the way overridden settings flow into the directives,
 * the rejection of values that would add text of their own, and WebOrigin's parsing rules case by
 * case.
 */
#include "lib/csp.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

// The default service origin appears once in connect-src and once in form-action, because
// duplicate sources are collapsed.
TEST(CspTest, DefaultsPointAtTheLocalService) {
  RuntimeEnv env;
  EXPECT_EQ(BuildContentSecurityPolicy(CspOriginsFor(env)),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: http://127.0.0.1:3000; "
            "font-src 'self' data:; connect-src 'self' http://127.0.0.1:3000 ws://127.0.0.1:3000; "
            "frame-src 'self' blob: app-sandbox://localhost; worker-src 'self' blob:; "
            "object-src 'none'; base-uri 'self'; form-action 'self' http://127.0.0.1:3000");
  EXPECT_TRUE(env.problems.empty());
}

// The path and query are dropped from apiUrl and the host is lowercased. The DSN's key before '@'
// is left out of connect-src.
TEST(CspTest, FollowsOverriddenOrigins) {
  RuntimeEnv env;
  env.values = {{"apiUrl", "https://API.example.com/v1/base?x=1"},
                {"auth0Domain", "tenant.eu.auth0.com"},
                {"sentryDsn", "https://key@o1.ingest.example.io/42"}};
  const std::string policy = BuildContentSecurityPolicy(CspOriginsFor(env));
  EXPECT_NE(policy.find("img-src 'self' data: blob: https://api.example.com;"), std::string::npos);
  EXPECT_NE(policy.find("connect-src 'self' https://api.example.com wss://api.example.com "
                        "https://tenant.eu.auth0.com https://o1.ingest.example.io;"),
            std::string::npos)
      << policy;
  // Sign-in never runs in a frame: the provider is not a frame source whatever its origin.
  EXPECT_NE(policy.find("frame-src 'self' blob: app-sandbox://localhost;"), std::string::npos);
  EXPECT_TRUE(policy.ends_with("form-action 'self' https://tenant.eu.auth0.com"));

  RuntimeEnv full_origin;
  full_origin.values = {{"auth0Domain", "http://127.0.0.1:4000"}};
  EXPECT_EQ(CspOriginsFor(full_origin).identity_provider, "http://127.0.0.1:4000");
}

// Each of the three bad values adds exactly one problem and leaves the defaults as they were. The
// space and the semicolon fail the host character check.
TEST(CspTest, ValuesThatAreNotOriginsCannotInjectDirectives) {
  RuntimeEnv env;
  env.values = {{"apiUrl", "https://x.com; script-src *"},
                {"auth0Domain", "evil.com 'unsafe-eval'"},
                {"sentryDsn", "not a url"}};
  const CspOrigins origins = CspOriginsFor(env);
  EXPECT_EQ(origins.api, "http://127.0.0.1:3000");
  EXPECT_EQ(origins.identity_provider, "http://127.0.0.1:3000");
  EXPECT_FALSE(origins.error_reporting.has_value());
  EXPECT_EQ(env.problems.size(), 3u);
}

// A null expected origin means the URL must be refused. An accepted URL is compared with a
// sentinel default, so a wrong refusal shows up in the failure message.
TEST(CspTest, WebOriginParsing) {
  const struct {
    const char* url;
    const char* origin;  // nullptr: rejected
  } cases[] = {
      {"http://127.0.0.1:3000", "http://127.0.0.1:3000"},
      {"https://a.b.c/path?q#f", "https://a.b.c"},
      {"HTTPS://Host.Example:8443/", "https://host.example:8443"},
      {"http://[::1]:3000/x", "http://[::1]:3000"},
      {"https://user:pw@host.com/", "https://host.com"},
      {"ftp://host.com", nullptr},
      {"https://", nullptr},
      {"https://host:/", nullptr},
      {"https://host:123456", nullptr},
      {"https://ho st", nullptr},
      {"https://host;x", nullptr},
      {"https://[::1", nullptr},
  };
  for (const auto& c : cases) {
    const auto origin = WebOrigin(c.url);
    if (c.origin == nullptr) {
      EXPECT_FALSE(origin.has_value()) << c.url << " gave " << origin.value_or("");
    } else {
      EXPECT_EQ(origin.value_or("<rejected>"), c.origin) << c.url;
    }
  }
}

}  // namespace
}  // namespace nimbrel
