#pragma once
// What the link needs from the running program: the message loop, time and the debug
// log. The link never shows anything: failures come back to the caller as results. The programs implement it with Qt (QtHost); tests use a virtual clock.
#include <cstdint>
#include <string_view>

namespace marrowen {

class Host {
 public:
  virtual ~Host() = default;
  // Let pending window events run (the link's waits keep the window responsive).
  virtual void processEvents() = 0;
  // Sleep without handling window events.
  virtual void sleepMs(int ms) = 0;
  // Monotonic time in milliseconds, for bounding waits.
  virtual std::int64_t nowMs() = 0;
  // One line in the debug log; scroll = follow the end, or append without scrolling.
  virtual void log(std::string_view line, bool scroll) = 0;
};

}  // namespace marrowen
