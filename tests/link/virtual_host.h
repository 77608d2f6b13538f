#pragma once
// A host whose time is a manual clock: sleeping advances it, and a hook stands in for the
// window events that run while the link waits. Messages and log lines are recorded.
#include <functional>
#include <string>
#include <vector>

#include "link/host.h"
#include "pedal/clock.h"

namespace marrowen::test {

class VirtualHost final : public Host {
 public:
  explicit VirtualHost(pedal::ManualClock& clock) : clock_(clock) {}

  void processEvents() override {
    ++eventRounds;
    if (onEvents) onEvents();
  }
  void sleepMs(int ms) override {
    sleeps.push_back(ms);
    clock_.advanceMs(ms);
  }
  std::int64_t nowMs() override { return clock_.nowUs() / 1000; }
  void log(std::string_view line, bool scroll) override {
    logLines.emplace_back(line);
    scrolled.push_back(scroll);
  }

  std::function<void()> onEvents;
  long eventRounds = 0;
  std::vector<int> sleeps;
  std::vector<std::string> logLines;
  std::vector<bool> scrolled;

 private:
  pedal::ManualClock& clock_;
};

}  // namespace marrowen::test
