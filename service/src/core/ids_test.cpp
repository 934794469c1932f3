/*
 * Checks that new_uuid yields strings is_uuid accepts, with the version digit 4 at index 14 and
 * one of 8, 9, a or b at index 19. It also checks that MessageIdGenerator ids are 19 characters
 * long and strictly increase as strings across equal, earlier and later timestamps.
 */
#include "core/ids.h"

#include <gtest/gtest.h>

namespace nimbrel::service {
namespace {

TEST(Ids, UuidsAreVersion4AndRecognised) {
  for (int i = 0; i < 50; ++i) {
    std::string id = new_uuid();
    ASSERT_TRUE(is_uuid(id)) << id;
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  }
  EXPECT_FALSE(is_uuid("123"));
  EXPECT_FALSE(is_uuid("0000000000000000000000000000000000000"));
  EXPECT_FALSE(is_uuid("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"));
}

TEST(Ids, MessageIdsSortAsStringsInTimeOrderEvenWhenTheClockStepsBack) {
  MessageIdGenerator gen;
  auto t0 = std::chrono::system_clock::now();
  std::vector<std::string> ids;
  ids.push_back(gen.next(t0));
  ids.push_back(gen.next(t0));                            // same millisecond
  ids.push_back(gen.next(t0 - std::chrono::seconds(5)));  // clock stepped back
  ids.push_back(gen.next(t0 + std::chrono::milliseconds(1)));
  // Strict less-than on each neighbouring pair proves that the ids are both distinct and ordered,
  // even after the timestamp went back five seconds.
  for (std::size_t i = 1; i < ids.size(); ++i) {
    EXPECT_LT(ids[i - 1], ids[i]);
    EXPECT_EQ(ids[i].size(), 19u);
  }
  EXPECT_NE(ids[0], "1");
}

}  // namespace
}  // namespace nimbrel::service
