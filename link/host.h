#pragma once
// What the link needs from the running program: the message loop, time, a modal
// message and the debug log. The editor implements it with Qt; tests use a virtual clock.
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
  // Modal message with an OK button; returns when the user has closed it.
  virtual void showMessage(std::string_view text) = 0;
  // One line in the debug log; scroll = follow the end (DebugLog) or not (AppendLogLine).
  virtual void log(std::string_view line, bool scroll) = 0;
};

}  // namespace marrowen
