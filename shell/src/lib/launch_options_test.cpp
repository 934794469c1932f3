#include "lib/launch_options.h"

#include <gtest/gtest.h>

#include "lib/bridge_router.h"
#include "lib/deep_links.h"

namespace nimbrel {
namespace {

using Strings = std::vector<std::string>;

TEST(LaunchOptionsTest, SwitchesEnvEntriesAndDeepLinks) {
  const auto options =
      ParseLaunchOptions({"--automation", "--env", "appStage=local", "--env=apiVersion=v2",
                          "nimbrel://settings/connectors", "NIMBREL-PREVIEW:open", "--devtools",
                          "--bogus", "file.txt", "nimbrelx://no", "--env"});
  EXPECT_TRUE(options.automation);
  EXPECT_TRUE(options.devtools);
  EXPECT_EQ(options.env_arguments, (Strings{"appStage=local", "apiVersion=v2"}));
  EXPECT_EQ(options.deep_links, (Strings{"nimbrel://settings/connectors", "NIMBREL-PREVIEW:open"}));
  EXPECT_EQ(options.problems.size(), 4u);
}

TEST(DeepLinkIntakeTest, HoldsLinksUntilThePageListensAndDeliversEachOnce) {
  DeepLinkIntake intake({"--devtools", "nimbrel://first", "nimbrel://second"});
  EXPECT_EQ(intake.current(), "nimbrel://first");
  std::vector<Strings> delivered;
  bool page_ready = true;
  intake.SetEmitter([&](const Strings& links) {
    if (!page_ready) return false;
    delivered.push_back(links);
    return true;
  });

  intake.OnForwardedCommandLine(
      {"/usr/bin/nimbrel", "nimbrel://settings/connectors?oauth_error=x"});
  intake.OnForwardedCommandLine({"/usr/bin/nimbrel", "--devtools", "https://not-ours"});
  intake.OnForwardedCommandLine({"nimbrel://program-name-is-not-a-link", "nimbrel-preview://b"});
  EXPECT_TRUE(delivered.empty()) << "nothing goes out before the page listens";

  intake.Listen();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0],
            (Strings{"nimbrel://first", "nimbrel://second",
                     "nimbrel://settings/connectors?oauth_error=x", "nimbrel-preview://b"}));
  intake.OnForwardedCommandLine({"nimbrel", "nimbrel://later"});
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1], (Strings{"nimbrel://later"}));

  // A reload listens again but gets nothing twice; a page that cannot take links keeps them.
  intake.OnPageChanged();
  intake.OnForwardedCommandLine({"nimbrel", "nimbrel://while-loading"});
  page_ready = false;
  intake.Listen();
  EXPECT_EQ(delivered.size(), 2u);
  page_ready = true;
  intake.OnForwardedCommandLine({"nimbrel", "nimbrel://next"});
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[2], (Strings{"nimbrel://while-loading", "nimbrel://next"}));
  intake.Listen();
  EXPECT_EQ(delivered.size(), 3u);
  EXPECT_EQ(intake.current(), "nimbrel://first");
  EXPECT_FALSE(DeepLinkIntake({}).current().has_value());
}

TEST(BridgeRouterTest, AnswersOnlyTheApplicationsOwnPages) {
  BridgeRouter router("s3cret");
  const auto call = [&](std::string_view sender, std::string_view message) {
    platform::BridgeReply result;
    int replies = 0;
    router.OnMessage(sender, message, [&](platform::BridgeReply reply) {
      result = std::move(reply);
      ++replies;
    });
    EXPECT_EQ(replies, 1);
    return result;
  };
  const auto version = call("app://localhost/settings/account",
                            R"({"op":"app.version","args":null,"token":"s3cret"})");
  EXPECT_TRUE(version.ok);
  EXPECT_EQ(version.payload, "\"1.138.0\"");

  for (const char* sender : {"https://evil.example/", "app://localhost.evil/", "", "about:blank"}) {
    const auto reply = call(sender, R"({"op":"app.version","token":"s3cret"})");
    EXPECT_FALSE(reply.ok) << sender;
    EXPECT_NE(reply.payload.find("only accepted from the application's own pages"),
              std::string::npos);
  }
  // Frames of other origins inside our page see the channel too, but not the token.
  for (const char* message : {R"({"op":"app.version"})", R"({"op":"app.version","token":"guess"})",
                              R"({"op":"app.version","token":1})"}) {
    const auto reply = call("app://localhost/", message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_NE(reply.payload.find("only accepted from the application's own pages"),
              std::string::npos);
  }
  for (const char* message :
       {"not json", "[]", R"({"op": 5, "token":"s3cret"})", R"({"token":"s3cret"})"}) {
    const auto reply = call("app://localhost/", message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_NE(reply.payload.find("malformed host call"), std::string::npos) << message;
  }
  const auto unknown = call("app://localhost/", R"({"op":"fs.read","token":"s3cret"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "unknown host operation \"fs.read\"");
}

}  // namespace
}  // namespace nimbrel
