#include "lib/quit_handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

// A shell around the handshake: a page that may or may not be ours, a clock the test advances,
// and a window that closes when the handshake lets it.
struct FakeShell {
  bool page_is_ours = true;
  std::vector<std::string> sent;
  int close_requests = 0;
  bool closed = false;
  std::chrono::milliseconds armed_for{0};
  std::function<void()> timer;
  int cancelled = 0;

  QuitHandshake handshake{QuitHandshake::Deps{
      [this] { return page_is_ours; },
      [this](const std::string& payload) { sent.push_back(payload); },
      [this](std::chrono::milliseconds delay, std::function<void()> task) {
        armed_for = delay;
        timer = std::move(task);
        return QuitHandshake::CancelTimer([this] {
          ++cancelled;
          timer = nullptr;
        });
      },
      [this] { RequestClose(); },
  }};

  // What the window does on a close request: close when allowed, stay open otherwise.
  void RequestClose() {
    ++close_requests;
    if (handshake.MayClose()) closed = true;
  }
  void LimitPasses() {
    auto fire = std::move(timer);
    timer = nullptr;
    if (fire) fire();
  }
};

TEST(QuitHandshakeTest, WaitsForThePageThenCloses) {
  FakeShell shell;
  shell.RequestClose();
  EXPECT_FALSE(shell.closed);
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"{\"id\":1}"}));
  EXPECT_EQ(shell.armed_for, kQuitAnswerLimit);

  // Closing again while the page works asks nothing new.
  shell.RequestClose();
  EXPECT_FALSE(shell.closed);
  EXPECT_EQ(shell.sent.size(), 1u);

  EXPECT_FALSE(shell.handshake.OnReady(2));  // not the request that waits
  EXPECT_FALSE(shell.closed);
  EXPECT_TRUE(shell.handshake.OnReady(1));
  EXPECT_TRUE(shell.closed);
  EXPECT_EQ(shell.cancelled, 1);             // the limit no longer matters
  EXPECT_FALSE(shell.handshake.OnReady(1));  // an answer counts once
}

TEST(QuitHandshakeTest, ClosesAfterTheLimitWhenThePageNeverAnswers) {
  FakeShell shell;
  shell.RequestClose();
  EXPECT_FALSE(shell.closed);
  shell.LimitPasses();
  EXPECT_TRUE(shell.closed);
  EXPECT_FALSE(shell.handshake.OnReady(1));  // too late: nothing waits any more
}

TEST(QuitHandshakeTest, ClosesAtOnceWithoutAPageOfOurs) {
  FakeShell shell;
  shell.page_is_ours = false;  // e.g. the identity provider's page, or nothing loaded
  shell.RequestClose();
  EXPECT_TRUE(shell.closed);
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_FALSE(shell.timer);
}

TEST(QuitHandshakeTest, ALimitStillArmedIsCancelledWithTheShell) {
  int cancelled = 0;
  {
    QuitHandshake handshake{QuitHandshake::Deps{
        [] { return true; },
        [](const std::string&) {},
        [&](std::chrono::milliseconds, std::function<void()>) {
          return QuitHandshake::CancelTimer([&] { ++cancelled; });
        },
        [] {},
    }};
    EXPECT_FALSE(handshake.MayClose());
  }
  EXPECT_EQ(cancelled, 1);
}

}  // namespace
}  // namespace nimbrel
