#pragma once
// The link's view of a running Qt program: its message loop, its clock, and a log that
// the program directs (the editor's debug console, a terminal's standard error).
#include <QElapsedTimer>
#include <functional>
#include <string_view>

#include "link/host.h"

namespace marrowen {

class QtHost final : public Host {
 public:
  using LogSink = std::function<void(std::string_view line, bool scroll)>;

  QtHost();

  // Where log lines go; none drops them.
  void setLog(LogSink sink) { log_ = std::move(sink); }

  void processEvents() override;
  // While held, waits let timers and painting run but keep the player's clicks and keys
  // queued until the wait is over: a background read then never makes a command the
  // player starts meanwhile fail as busy.
  void setUserInputHeld(bool held) { userInputHeld_ = held; }
  void sleepMs(int ms) override;
  std::int64_t nowMs() override;
  void log(std::string_view line, bool scroll) override;

 private:
  LogSink log_;
  bool userInputHeld_ = false;
  QElapsedTimer clock_;
};

}  // namespace marrowen
