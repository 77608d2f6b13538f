/*
 * Estimates the seconds left by timing the steps since the first step seen and applying that pace
 * to the steps still to come.
 */
#include "core/time_left.h"

namespace marrowen {

std::optional<int> TimeLeftEstimate::stepStarts(int value, int maximum, std::int64_t nowMs) {
  if (firstStep_ < 0 || value < firstStep_) {
    firstStep_ = value;
    firstMs_ = nowMs;
    return std::nullopt;
  }
  if (value == firstStep_) return std::nullopt;
  const double perStepMs = double(nowMs - firstMs_) / (value - firstStep_);
  const int left = maximum > value ? maximum - value : 0;
  // Example: step 1 starts at 0 ms and step 3 at 4000 ms, giving 2000 ms per step; with maximum
  // 10, 7 steps are left, which is 14 seconds.
  return int(perStepMs * left / 1000.0 + 0.5);
}

}  // namespace marrowen
