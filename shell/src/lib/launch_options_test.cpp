/*
 * Tests argument parsing, the deep-link intake and the bridge router's sender and token checks.
 * Each test drives the real classes with hand-made arguments and a recording emitter or reply
 * callback. It then asserts on the batches delivered, the log text and the reply returned.
 */
#include "lib/launch_options.h"

#include <gtest/gtest.h>

#include <sstream>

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
  std::ostringstream log;
  DeepLinkIntake intake({"--devtools", "nimbrel://first", "nimbrel://second"}, &log);
  std::vector<Strings> delivered;
  bool page_ready = true;
  intake.SetEmitter([&](const Strings& links) {
    if (!page_ready) return false;
    delivered.push_back(links);
    return true;
  });

  intake.OnForwardedCommandLine(
      {"/usr/bin/nimbrel", "nimbrel://settings/connectors?oauth_error=x"});
  // Neither argument is a link of the application's schemes, so this call holds nothing new.
  intake.OnForwardedCommandLine({"/usr/bin/nimbrel", "--devtools", "https://not-ours"});
  // The first element is skipped as the program name even though it looks like a link.
  intake.OnForwardedCommandLine({"nimbrel://program-name-is-not-a-link", "nimbrel-preview://b"});
  EXPECT_TRUE(delivered.empty()) << "nothing goes out before the page listens";

  intake.Listen();
  ASSERT_EQ(delivered.size(), 1u);
  // One batch in arrival order: launch links first, then the forwarded ones.
  EXPECT_EQ(delivered[0],
            (Strings{"nimbrel://first", "nimbrel://second",
                     "nimbrel://settings/connectors?oauth_error=x", "nimbrel-preview://b"}));
  // The launch link went out as an event: asking for it afterwards gets nothing.
  EXPECT_FALSE(intake.TakeCurrent().has_value());
  // With the page listening, a new link goes out at once in a batch of its own.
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
  // Nothing is held any more, so listening again emits no batch.
  intake.Listen();
  EXPECT_EQ(delivered.size(), 3u);
  EXPECT_EQ(log.str(), "");
}

TEST(DeepLinkIntakeTest, TheLaunchLinkIsHandedOverOnceWhicheverWayThePageAsks) {
  DeepLinkIntake intake({"nimbrel://cold", "nimbrel://second"});
  std::vector<Strings> delivered;
  intake.SetEmitter([&](const Strings& links) {
    delivered.push_back(links);
    return true;
  });
  EXPECT_EQ(intake.TakeCurrent(), "nimbrel://cold");
  EXPECT_FALSE(intake.TakeCurrent().has_value());
  intake.Listen();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (Strings{"nimbrel://second"}));
  // An intake built without launch links has no current link.
  EXPECT_FALSE(DeepLinkIntake({}).TakeCurrent().has_value());
}

TEST(DeepLinkIntakeTest, MalformedOrOverlongLinksNeverReachThePage) {
  // The prefix is 32 bytes, so the padding makes the link exactly kMaxDeepLinkLength long.
  const std::string longest = "nimbrel://settings/connectors?t=" + std::string(2048 - 32, 'a');
  ASSERT_EQ(longest.size(), kMaxDeepLinkLength);
  const struct {
    std::string link;
    // problem is a fragment that must appear in the reported reason.
    const char* problem;  // nullptr: delivered
  } cases[] = {
      {"nimbrel://settings/connectors?oauth_error=access_denied#x", nullptr},
      {"NIMBREL-PREVIEW://settings/people?import_ticket=a%20b", nullptr},
      {longest, nullptr},
      {longest + "a", "longer than 2048 bytes"},
      {"nimbrel:settings", "no \"//\""},
      {"nimbrel:///settings", "host is missing"},
      {"nimbrel://user@host/x", "host is missing"},
      {"nimbrel://host:80/x", "host is missing"},
      {"nimbrel://host/a b", "percent-encoded"},
      {"nimbrel://host/a\nb", "percent-encoded"},
      {"nimbrel://host/\"><script>", "percent-encoded"},
      {"nimbrel://host/caf\xc3\xa9", "percent-encoded"},
      {"nimbrel://host/a%2", "percent escape"},
      {"nimbrel://host/a%zz", "percent escape"},
      {"https://host/x", "not a link of the application's schemes"},
  };
  for (const auto& c : cases) {
    const auto problem = DeepLinkProblem(c.link);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem.has_value()) << c.link << ": " << problem.value_or("");
    } else {
      EXPECT_NE(problem.value_or("").find(c.problem), std::string::npos)
          << c.link << ": " << problem.value_or("<accepted>");
    }
  }

  std::ostringstream log;
  DeepLinkIntake intake({"nimbrel:settings", "nimbrel://ok"}, &log);
  std::vector<Strings> delivered;
  intake.SetEmitter([&](const Strings& links) {
    delivered.push_back(links);
    return true;
  });
  intake.OnForwardedCommandLine({"nimbrel", longest + "a", "nimbrel://user:secret@x/"});
  intake.Listen();
  EXPECT_EQ(delivered, (std::vector<Strings>{{"nimbrel://ok"}}));
  EXPECT_EQ(intake.TakeCurrent(), std::nullopt);
  // Each dropped link is reported by its length; the link itself may carry a secret.
  EXPECT_NE(log.str().find("ignoring a link from the command line (16 bytes)"), std::string::npos)
      << log.str();
  // The 16 bytes above are the length of "nimbrel:settings"; the overlong forwarded link is
  // likewise reported only by its length of 2049.
  EXPECT_NE(log.str().find("(2049 bytes): longer than 2048 bytes"), std::string::npos);
  EXPECT_EQ(log.str().find("secret"), std::string::npos);
}

TEST(BridgeRouterTest, AnswersOnlyTheApplicationsOwnPages) {
  // The router is built with the token each message must repeat; the sender must also be one of
  // the application's own pages.
  BridgeRouter router("s3cret");
  const auto call = [&](std::string_view sender, std::string_view message) {
    platform::BridgeReply result;
    // Counting replies checks that every message is answered exactly once.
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
  // The payload is JSON text, hence the quotes around the version string.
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
    // A missing, wrong or non-string token gets the same refusal as a foreign sender.
    const auto reply = call("app://localhost/", message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_NE(reply.payload.find("only accepted from the application's own pages"),
              std::string::npos);
  }
  for (const char* message :
       {"not json", "[]", R"({"op": 5, "token":"s3cret"})", R"({"token":"s3cret"})"}) {
    // Text that is not an object with a string op is answered as malformed, not with the sender
    // refusal.
    const auto reply = call("app://localhost/", message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_NE(reply.payload.find("malformed host call"), std::string::npos) << message;
  }
  // A well-formed call with the right token but an unregistered op names that op in its error.
  const auto unknown = call("app://localhost/", R"({"op":"fs.read","token":"s3cret"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "unknown host operation \"fs.read\"");
}

}  // namespace
}  // namespace nimbrel
