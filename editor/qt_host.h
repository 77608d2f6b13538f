#pragma once
// The link's view of the running program, implemented with Qt: the message loop, time
// and the debug console's log.
#include <QElapsedTimer>
#include <functional>

#include "link/host.h"

class ConsoleWindow;

class QtHost final : public marrowen::Host {
 public:
  QtHost();

  void setConsole(ConsoleWindow* console) { console_ = console; }

  void processEvents() override;
  void sleepMs(int ms) override;
  std::int64_t nowMs() override;
  void log(std::string_view line, bool scroll) override;

 private:
  ConsoleWindow* console_ = nullptr;
  QElapsedTimer clock_;
};
