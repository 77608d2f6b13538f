#pragma once
// Time source for the emulated pedal's wire and flash timing: the real monotonic clock,
// or a manual clock that tests advance themselves.
#include <chrono>
#include <cstdint>

namespace marrowen::pedal {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowUs() = 0;
};

class SteadyClock final : public Clock {
 public:
  std::int64_t nowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class ManualClock final : public Clock {
 public:
  std::int64_t nowUs() override { return now_; }
  void advanceUs(std::int64_t us) { now_ += us; }
  void advanceMs(std::int64_t ms) { now_ += ms * 1000; }

 private:
  std::int64_t now_ = 0;
};

}  // namespace marrowen::pedal
