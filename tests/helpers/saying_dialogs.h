#pragma once
// What the helper programs share: a line on standard output for each thing the player
// would see, and dialogs that say their text and answer Yes, so the test that runs the
// helper reads what happened from its output.
#include <QString>
#include <cstdio>

#include "editor/dialogs.h"

inline void say(const QString& line) {
  std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

// Says Yes to every question, as a player who wants to go on.
class SayingDialogs final : public Dialogs {
 public:
  void message(const QString& text) override { say("message: " + text); }
  bool confirm(const QString& text) override {
    say("question: " + text);
    return true;
  }
  QString openFile(const FileRequest&) override { return {}; }
  QString saveFile(const FileRequest&) override { return {}; }
};
