#pragma once
// The progress of a firmware upgrade on one pedal or several: on a terminal one line
// that rewrites itself (a bar for one pedal, percentages for several, and the time left);
// elsewhere one plain line per pedal at every tenth. Workers report from their threads.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal.h"
#include "core/time_left.h"

namespace marrowen::cli {

class FlashProgress {
 public:
  FlashProgress(Terminal& terminal, std::vector<std::string> serials, std::string image);

  // The pedal of `slot` starts a phase ("erasing", "writing", "checking"): its count
  // starts over and the phase is shown at once.
  void phase(std::size_t slot, std::string name);
  // Block `value` of `maximum` starts on the pedal of `slot` (value == maximum: all written).
  void block(std::size_t slot, int value, int maximum);
  // The pedal of `slot` has ended, well or not: it no longer counts for the time left.
  void finished(std::size_t slot);
  // Ends the terminal's progress line.
  void close();

 private:
  struct Pedal {
    std::string phase;
    int value = 0;
    int maximum = 0;
    int tenths = 0;  // tenths already reported as plain lines
    bool finished = false;
    TimeLeftEstimate estimate;
    std::optional<int> secondsLeft;
  };
  std::string line() const;
  std::int64_t nowMs() const;

  std::mutex mutex_;
  Terminal& terminal_;
  std::vector<std::string> serials_;
  std::string image_;
  std::vector<Pedal> pedals_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace marrowen::cli
