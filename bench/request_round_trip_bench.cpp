// Request round trip: from the click on the main window's Request button to the panel
// showing the values read, over the emulated pedal with real 115200-baud wire timing.
// Compared with its floor: the pause the request makes before reading, the wire time of
// the pedal's state reply and one read pause.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/find_widget.h"
#include "bench/bench_support.h"
#include "core/parameter_model.h"
#include "editor/console_window.h"
#include "editor/dial_widget.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/panel_window.h"
#include "editor/log_view.h"
#include "editor/main_window.h"
#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"

using marrowen::pedal::EmulatedPedal;

namespace {

constexpr int kRounds = 10;
constexpr int kPauseBetweenRoundsMs = 50;
constexpr double kGoalRatio = 1.10;
// What the request and its reader wait by design (editor and link).
constexpr double kRequestPauseMs = 200;
constexpr double kReadPauseMs = 10;
constexpr double kBaud = 115200;
constexpr double kBitsPerByte = 10;  // 8N1: start bit, 8 data bits, stop bit

// One click: its wall time, split at the link's first and last read of the reply.
struct Round {
  double totalMs;
  double toFirstReadMs;  // the request pause and the wait for the first byte
  double readingMs;      // first to last read: the reads and the pauses between them
  double afterReadsMs;   // the closing read pause, decode, log, panel update, live writes
  int reads;
};

// The emulated back end, counting the bytes the link reads from the pedal.
class CountingDriver final : public marrowen::EmulatedFtDriver {
 public:
  std::uint64_t bytesRead = 0;
  int reads = 0;
  double firstReadMs = 0, lastReadMs = 0;  // wall-clock times of the reads since reset()
  void reset() {
    reads = 0;
    firstReadMs = lastReadMs = 0;
  }
  marrowen::FtStatus read(marrowen::FtHandle handle, std::uint8_t* buffer, std::uint32_t requested,
                          std::uint32_t& count) override {
    lastReadMs = bench::wallMs();
    if (reads++ == 0) firstReadMs = lastReadMs;
    const marrowen::FtStatus status = EmulatedFtDriver::read(handle, buffer, requested, count);
    if (status == marrowen::FT_OK) bytesRead += count;
    return status;
  }
};

// The state reply as the pedal puts it on the wire: one decimal line per entry, CR LF.
std::size_t stateReplyBytes(const EmulatedPedal& pedal) {
  std::size_t bytes = 0;
  for (std::uint8_t entry : pedal.stateEntries()) bytes += std::to_string(entry).size() + 2;
  return bytes;
}

[[noreturn]] void fail(const char* what, const bench::QuietDialogs& dialogs) {
  std::printf("FAILED: %s\n", what);
  for (const QString& m : dialogs.messages) std::printf("  message: %s\n", qPrintable(m));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  bench::TemporaryHome home;
  if (!home.isValid()) {
    std::printf("FAILED: no temporary home folder\n");
    return 1;
  }
  QApplication qt(argc, argv);

  marrowen::pedal::SteadyClock clock;
  marrowen::pedal::EmulatedPedalOptions pedalOptions;
  pedalOptions.timed = true;
  auto pedal = std::make_shared<EmulatedPedal>(clock, pedalOptions);
  CountingDriver driver;
  driver.addDevice(pedal, "MK3-BENCH");
  bench::QuietDialogs dialogs(true);
  EditorApp app(bench::editorOver(driver, dialogs));
  MainWindow& main = *app.mainWindow();
  PanelWindow& panel = *app.panelWindow();
  main.show();
  // The panel knows the addresses of the algorithm the pedal runs.
  for (int i = 0; i < marrowen::kParameterCount; ++i) {
    const int word = marrowen::kHeaderWordOfParameter[static_cast<std::size_t>(i)];
    if (word != 0)
      app.controller().settings().parameters.setAddress(static_cast<marrowen::ParameterIndex>(i),
                                  EmulatedPedal::kFactoryHeader[static_cast<std::size_t>(word - 1)]);
  }
  chooseMenuItem(&main, "connectAction");
  if (!(app.controller().state() != ConnectionState::Closed) || !findWidget<QPushButton>(&main, "requestButton")->isEnabled()) fail("Connect did not open the emulated pedal", dialogs);

  const std::uint16_t dryAddress = app.controller().settings().parameters.address(marrowen::ParameterIndex::Dry);
  const std::uint32_t dryValues[2] = {0x00400000, 0x00200000};
  std::vector<Round> rounds;
  std::size_t replyBytes = 0;
  for (int r = 0; r < kRounds; ++r) {
    // A user's pause between clicks: the live writes of the last readout reach the pedal
    // (the emulated pedal takes in arrived bytes when it is next looked at).
    QThread::msleep(kPauseBetweenRoundsMs);
    qt.processEvents();
    pedal->attached();
    // Each round reads a value the panel does not show yet, so the panel really changes.
    const std::uint32_t dry = dryValues[r % 2];
    pedal->state().parameterMemory[dryAddress] = dry;
    replyBytes = stateReplyBytes(*pedal);
    findWidget<QLabel>(&main, "firmwareVersionLabel")->clear();
    const qsizetype logBefore = app.consoleWindow()->log()->lines().size();
    const qsizetype messagesBefore = dialogs.messages.size();

    const std::uint64_t readBefore = driver.bytesRead;
    driver.reset();

    const double t0 = bench::wallMs();
    findWidget<QPushButton>(&main, "requestButton")->click();
    const double t1 = bench::wallMs();
    rounds.push_back({t1 - t0, driver.firstReadMs - t0, driver.lastReadMs - driver.firstReadMs,
                      t1 - driver.lastReadMs, driver.reads});

    const QStringList log = app.consoleWindow()->log()->lines().mid(logBefore);
    if (dialogs.messages.size() != messagesBefore) fail("the Request showed a message (timeout or bad reply)", dialogs);
    if (driver.bytesRead - readBefore != replyBytes)
      fail("the link did not read exactly the pedal's state reply", dialogs);
    if (!log.contains(QStringLiteral("num of bytes received: %1").arg(EmulatedPedal::kStateEntries)))
      fail("the log does not show a complete state reply", dialogs);
    if (findWidget<QLabel>(&main, "firmwareVersionLabel")->text() != QStringLiteral("Firmware Version: 06"))
      fail("the firmware label was not set", dialogs);
    // The dial snaps to its travel steps as it does for a user's turn.
    if (findWidget<DialWidget>(&panel, "dryDial")->angle() != marrowen::snapDialAngle(marrowen::levelToAngle(dry, marrowen::kLevelFullScale)))
      fail("the Dry dial does not show the value read", dialogs);
    if (!findWidget<QPushButton>(&main, "assignButton")->isEnabled()) fail("the readout did not enable the commands", dialogs);
  }

  std::vector<double> sorted;
  for (const Round& r : rounds) sorted.push_back(r.totalMs);
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[(kRounds - 1) / 2] + sorted[kRounds / 2]) / 2;
  const double worst = sorted.back();
  const double wireMs = replyBytes * kBitsPerByte * 1000.0 / kBaud;
  const double floorMs = kRequestPauseMs + wireMs + kReadPauseMs;
  const double quietMs = app.controller().link().replyQuietMs;
  const double ratio = median / floorMs;

  std::printf("Request round trip (click to panel updated), %d rounds over the timed emulated link\n", kRounds);
  std::printf("  round   total  to 1st read  1st to last read (reads)  after last read*   (ms)\n");
  for (std::size_t r = 0; r < rounds.size(); ++r)
    std::printf("  %5zu  %6.1f  %11.1f  %16.1f (%5d)  %16.1f\n", r + 1, rounds[r].totalMs, rounds[r].toFirstReadMs,
                rounds[r].readingMs, rounds[r].reads, rounds[r].afterReadsMs);
  std::printf("  * the closing read pause, then decode, log, panel update and live writes\n");
  std::printf("  median %.1f ms, worst %.1f ms\n", median, worst);
  std::printf("  floor %.1f ms = %.0f ms request pause + %.1f ms wire time of the %zu-byte reply + %.0f ms read pause\n",
              floorMs, kRequestPauseMs, wireMs, replyBytes, kReadPauseMs);
  // Where the measured time goes. The reply is all queued before the request pause ends
  // (it starts a few ms after the request), so its wire time hides inside that pause; the
  // reader then pauses between reads until the queue has stayed dry for the quiet time:
  // a real bridge hands bytes over in chunks up to its latency timer (16 ms by default)
  // apart, so a shorter wait could cut a reply that is still coming.
  const double replyDoneMs = pedalOptions.answerDelayUs / 1000.0 + wireMs;
  std::printf("  reply on the wire %.1f ms after the request (answer delay %.0f ms + wire), inside the %.0f ms pause\n",
              replyDoneMs, pedalOptions.answerDelayUs / 1000.0, kRequestPauseMs);
  std::printf("  reply-end quiet time: %.0f ms of read pauses after the last byte (the floor counts %.0f ms of it);"
              " inherent, it tells the end of a reply\n",
              quietMs, kReadPauseMs);
  std::printf("  rest of the median (first-byte poll, decode, log, panel update, live writes): %.1f ms\n",
              median - kRequestPauseMs - quietMs);
  // The goal is judged on the median: a worse round is the shared machine's scheduling (an
  // oversleep of the request pause), which the table above shows.
  std::printf("  ratio median/floor %.2f (goal <= %.2f), worst/floor %.2f: %s\n", ratio, kGoalRatio, worst / floorMs,
              ratio <= kGoalRatio ? "goal met" : "goal missed");
  return 0;
}
