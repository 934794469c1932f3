#include "lib/runtime_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lib/json_writer.h"
#include "lib/user_script.h"

namespace nimbrel {
namespace {

using Values = std::map<std::string, std::string>;

bool Mentions(const RuntimeEnv& env, std::string_view text) {
  for (const auto& problem : env.problems) {
    if (problem.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RuntimeEnvTest, JsonSourcesKeepGoodEntriesAndReportTheRest) {
  RuntimeEnv env;
  ApplyEnvJson(R"({"apiUrl": "https://api.example.com", "apiVersion": 2, "appStage": null,
                   "colour": "red", "auth0Domain": "tenant.example.com"})",
               "test file", env);
  EXPECT_EQ(env.values,
            (Values{{"apiUrl", "https://api.example.com"}, {"auth0Domain", "tenant.example.com"}}));
  EXPECT_EQ(env.problems.size(), 3u);
  EXPECT_TRUE(Mentions(env, "\"apiVersion\" in test file: the value is a number"));
  EXPECT_TRUE(Mentions(env, "\"appStage\" in test file: the value is null"));
  EXPECT_TRUE(Mentions(env, "unknown setting \"colour\""));
}

TEST(RuntimeEnvTest, MalformedSourcesAreIgnoredWhole) {
  for (const char* text : {"{\"apiUrl\": ", "[\"apiUrl\"]", "\"apiUrl\"", ""}) {
    RuntimeEnv env;
    ApplyEnvJson(text, "test file", env);
    EXPECT_TRUE(env.values.empty()) << text;
    ASSERT_EQ(env.problems.size(), 1u) << text;
    EXPECT_TRUE(Mentions(env, "ignoring test file")) << env.problems[0];
  }
}

TEST(RuntimeEnvTest, EnvArgumentsNeedAKnownKeyAndAnEqualsSign) {
  RuntimeEnv env;
  for (const char* entry : {"appStage=local", "apiUrl=http://h:1/a=b", "noequals", "=value",
                            "unknownKey=1", "sentryDsn="}) {
    ApplyEnvArgument(entry, env);
  }
  EXPECT_EQ(env.values,
            (Values{{"appStage", "local"}, {"apiUrl", "http://h:1/a=b"}, {"sentryDsn", ""}}));
  EXPECT_EQ(env.problems.size(), 3u);
  EXPECT_TRUE(Mentions(env, "\"noequals\": expected KEY=VALUE"));
  EXPECT_TRUE(Mentions(env, "unknown setting \"unknownKey\""));
}

TEST(RuntimeEnvTest, SignInSettingsPassThrough) {
  // Sign-in reads these two from the override object; dropping them made a tenant move impossible.
  RuntimeEnv env;
  ApplyEnvJson(R"({"auth0PreviousDomain": "old.eu.auth0.com"})", "test file", env);
  ApplyEnvArgument("privacyPolicyUrl=https://example.com/privacy", env);
  EXPECT_EQ(env.values, (Values{{"auth0PreviousDomain", "old.eu.auth0.com"},
                                {"privacyPolicyUrl", "https://example.com/privacy"}}));
  EXPECT_TRUE(env.problems.empty());
}

TEST(RuntimeEnvTest, FileThenArgumentsLaterWins) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("nimbrel-env-" + std::to_string(getpid()) + ".json");
  std::ofstream(path) << R"({"appStage": "staging", "apiVersion": "v2"})";
  const RuntimeEnv env = ResolveRuntimeEnv(path.string(), {"appStage=local"});
  std::filesystem::remove(path);
  EXPECT_EQ(env.values, (Values{{"appStage", "local"}, {"apiVersion", "v2"}}));
  EXPECT_TRUE(env.problems.empty());

  const RuntimeEnv missing = ResolveRuntimeEnv("/nonexistent/env.json", {"apiVersion=v3"});
  EXPECT_EQ(missing.values, (Values{{"apiVersion", "v3"}}));
  EXPECT_TRUE(Mentions(missing, "/nonexistent/env.json: the file cannot be read"));
  EXPECT_TRUE(Mentions(ResolveRuntimeEnv("/", {}), "cannot be read"));
}

TEST(JsonWriterTest, ValuesCannotBreakOutOfTheScript) {
  EXPECT_EQ(JsonQuote("plain"), "\"plain\"");
  EXPECT_EQ(JsonQuote("</script><script>alert(1)</script>"),
            "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\"");
  EXPECT_EQ(JsonQuote("a\"b\\c'"), "\"a\\\"b\\\\c\\u0027\"");
  EXPECT_EQ(JsonQuote("line\u2028para\u2029end"), "\"line\\u2028para\\u2029end\"");
  EXPECT_EQ(JsonQuote(std::string("nul\0\n\x1f", 6)), "\"nul\\u0000\\n\\u001f\"");
  EXPECT_EQ(JsonQuote("Grüße 日本 😀"), "\"Grüße 日本 😀\"");
  // Invalid UTF-8: a stray continuation byte, a truncated sequence, an overlong form.
  EXPECT_EQ(JsonQuote("a\x80z\xe2\x82"), "\"a\\ufffdz\\ufffd\\ufffd\"");
  EXPECT_EQ(JsonQuote("\xc0\xaf"), "\"\\ufffd\\ufffd\"");
  EXPECT_EQ(JsonStringObject({{"b", "2"}, {"a", "1"}}), "{\"a\":\"1\",\"b\":\"2\"}");
}

TEST(UserScriptTest, EmbedsSettingsAsEscapedFrozenJson) {
  const std::string script =
      BuildDocumentStartScript({{"apiUrl", "x\"); alert(1); (\"</script>"}}, "channelPost", "t0k");
  EXPECT_NE(
      script.find("Object.freeze({\"apiUrl\":\"x\\\"); alert(1); (\\\"\\u003c/script\\u003e\"})"),
      std::string::npos)
      << script;
  EXPECT_NE(script.find("const post = channelPost;"), std::string::npos);
  EXPECT_NE(script.find("'__NIMBREL_HOST__'"), std::string::npos);
  EXPECT_NE(script.find("const token = \"t0k\";"), std::string::npos);
  EXPECT_NE(script.find("args: args === undefined ? null : args, token }"), std::string::npos);
  const std::string token = NewBridgeToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_NE(token, NewBridgeToken());
  EXPECT_NE(BuildDocumentStartScript({}, "channelPost", "t0k").find("Object.freeze({})"),
            std::string::npos);
}

}  // namespace
}  // namespace nimbrel
