/*
 * Tests InstanceLock on a temporary folder named after the test process. It checks that a second
 * launch forwards its arguments to the owner, that launches which do not forward are refused, and
 * that the folder is free again once its owner is destroyed.
 */
#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

namespace nimbrel::platform {
namespace {

using Strings = std::vector<std::string>;

class InstanceLockTest : public ::testing::Test {
 protected:
  InstanceLockTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("nimbrel-lock-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~InstanceLockTest() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
  std::string error_;
};

TEST_F(InstanceLockTest, SecondLaunchForwardsItsArgumentsToTheOwner) {
  InstanceLock first(folder_, true);
  ASSERT_EQ(first.Acquire({"nimbrel"}, error_), SingleInstance::Outcome::kPrimary) << error_;
  ASSERT_GE(first.listen_fd(), 0);

  // The space and the empty final argument check that the NUL-separated framing keeps both.
  const Strings args = {"/usr/bin/nimbrel", "nimbrel://settings/connectors?import_ticket=a b", ""};
  // The owner accepts on another thread, polling up to 100 times 20 ms apart, because the second
  // Acquire blocks until it reads the acknowledgement.
  auto received = std::async(std::launch::async, [&] {
    std::optional<Strings> got;
    for (int i = 0; i < 100 && !got; ++i) {
      got = first.AcceptForwarded();
      if (!got) usleep(20000);
    }
    return got;
  });
  InstanceLock second(folder_, true);
  EXPECT_EQ(second.Acquire(args, error_), SingleInstance::Outcome::kForwarded) << error_;
  EXPECT_EQ(received.get(), args);
}

TEST_F(InstanceLockTest, AutomationRunsNeverShareTheFolder) {
  InstanceLock first(folder_, false);
  ASSERT_EQ(first.Acquire({}, error_), SingleInstance::Outcome::kPrimary);
  InstanceLock second(folder_, false);
  EXPECT_EQ(second.Acquire({}, error_), SingleInstance::Outcome::kFailed);
  EXPECT_NE(error_.find("another Nimbrel process is using the data folder"), std::string::npos);
}

TEST_F(InstanceLockTest, TheFolderIsFreeAgainOnceTheOwnerEnds) {
  {
    InstanceLock first(folder_, true);
    ASSERT_EQ(first.Acquire({}, error_), SingleInstance::Outcome::kPrimary);
  }
  InstanceLock next(folder_, true);
  EXPECT_EQ(next.Acquire({}, error_), SingleInstance::Outcome::kPrimary) << error_;
  // The new owner replaced the old socket and no launch is waiting, so nothing is accepted.
  EXPECT_FALSE(next.AcceptForwarded().has_value());
}

}  // namespace
}  // namespace nimbrel::platform
