// The time left of a firmware upgrade, from the pace of its blocks.
#include <gtest/gtest.h>

#include "core/time_left.h"

namespace marrowen {
namespace {

TEST(TimeLeftTest, EstimatesFromThePaceSinceTheFirstBlock) {
  struct Step {
    int value;
    int maximum;
    std::int64_t nowMs;
    std::optional<int> secondsLeft;
  };
  const Step steps[] = {
      {0, 100, 5000, std::nullopt},  // the first block's time is not known yet
      {0, 100, 5100, std::nullopt},  // the same block again
      {1, 100, 5100, 10},            // 100 ms a block, 99 blocks to go: 9.9 s
      {10, 100, 6000, 9},            // 100 ms a block, 90 to go
      {50, 100, 15000, 10},          // 200 ms a block now, 50 to go
      {100, 100, 25000, 0},
  };
  TimeLeftEstimate estimate;
  for (const Step& s : steps) EXPECT_EQ(estimate.stepStarts(s.value, s.maximum, s.nowMs), s.secondsLeft) << s.value;
  // A new run forgets the old pace; so does a step that goes back.
  estimate.restart();
  EXPECT_EQ(estimate.stepStarts(5, 10, 0), std::nullopt);
  EXPECT_EQ(estimate.stepStarts(6, 10, 1000), 4);
  EXPECT_EQ(estimate.stepStarts(2, 10, 2000), std::nullopt);
}

}  // namespace
}  // namespace marrowen
