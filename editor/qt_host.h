#pragma once
// The link's view of the running program, implemented with Qt: the message loop, time,
// message boxes through the injected Dialogs and the debug console's log.
#include <QElapsedTimer>
#include <functional>

#include "link/host.h"

class Dialogs;
class ConsoleWindow;

class QtHost final : public marrowen::Host {
 public:
  explicit QtHost(Dialogs& dialogs);

  void setConsole(ConsoleWindow* console) { console_ = console; }

  void processEvents() override;
  void sleepMs(int ms) override;
  std::int64_t nowMs() override;
  void showMessage(std::string_view text) override;
  void log(std::string_view line, bool scroll) override;

 private:
  Dialogs& dialogs_;
  ConsoleWindow* console_ = nullptr;
  QElapsedTimer clock_;
};
