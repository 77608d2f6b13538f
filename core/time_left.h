#pragma once
// Time left of a run of equal steps (the blocks of a firmware upgrade), estimated from
// the pace since the first step that was seen: the first block's own time is not known
// when it starts, so there is no estimate before the second.
#include <cstdint>
#include <optional>

namespace marrowen {

class TimeLeftEstimate {
 public:
  // Forgets the pace, for a new run.
  void restart() { firstStep_ = -1; }
  // Step `value` of `maximum` starts at nowMs (a monotonic clock). Seconds left until the
  // last step has ended, rounded; none until a pace is known.
  std::optional<int> stepStarts(int value, int maximum, std::int64_t nowMs);

 private:
  int firstStep_ = -1;
  std::int64_t firstMs_ = 0;
};

}  // namespace marrowen
