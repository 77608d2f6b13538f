#pragma once
// What the benchmarks share: clocks, dialogs that never block, and an editor built around
// an emulated driver in a home folder of its own.
#include <time.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "link/host.h"
#include "resources/carried_resources.h"

namespace bench {

// Processor time of the whole process, in milliseconds.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A link host on the wall clock for benchmarks without a window: no events, no log.
class RealTimeHost final : public marrowen::Host {
 public:
  void processEvents() override {}
  void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::int64_t nowMs() override { return static_cast<std::int64_t>(wallMs()); }
  void log(std::string_view, bool) override {}
};

// A carried firmware image's bytes; nullopt (and a line on standard output) when this
// build does not carry it.
inline std::optional<std::vector<std::uint8_t>> carriedImage(const char* name) {
  const QByteArray bytes = readCarriedResource(QString::fromLatin1(name)).value_or(QByteArray());
  if (bytes.isEmpty()) {
    std::printf("%s is not carried\n", name);
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Message boxes close as soon as they open (the time a player takes to read one is theirs,
// not the editor's); questions get `answer`.
class QuietDialogs final : public Dialogs {
 public:
  explicit QuietDialogs(bool answer) : answer_(answer) {}
  void message(const QString& text) override { messages << text; }
  bool confirm(const QString& text) override {
    messages << text;
    return answer_;
  }
  QString openFile(const FileRequest&) override { return {}; }
  QString saveFile(const FileRequest&) override { return {}; }

  QStringList messages;

 private:
  bool answer_;
};

// Start-up creates the per-user folders: a benchmark keeps them in a temporary home. Made
// before the QApplication, which reads the home folder once.
class TemporaryHome {
 public:
  TemporaryHome() {
    qputenv("HOME", dir_.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  bool isValid() const { return dir_.isValid(); }

 private:
  QTemporaryDir dir_;
};

// The editor over an emulated driver, without the web version check.
inline EditorOptions editorOver(marrowen::FtDriver& driver, Dialogs& dialogs) {
  EditorOptions options;
  options.driver = &driver;
  options.dialogs = &dialogs;
  options.webVersionCheck = false;
  return options;
}

}  // namespace bench
