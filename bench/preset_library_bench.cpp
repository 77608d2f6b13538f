// The preset library and Match Knobs: opening a folder of 5,000 presets (goal: within
// 1 s), filtering as the player types (goal: each keystroke within 50 ms), and Match
// Knobs reading the timed emulated pedal (goal: at least 3 reads a second while the
// process uses under 5 % of a core).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "core/preset_file.h"
#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/console_window.h"
#include "editor/find_widget.h"
#include "editor/log_view.h"
#include "editor/main_window.h"
#include "editor/match_knobs_window.h"
#include "editor/preset_library_window.h"
#include "editor/preset_tools.h"
#include "editor/user_settings.h"
#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"

namespace {

constexpr int kPresets = 5000;
constexpr int kOpenRounds = 5;
constexpr double kOpenGoalMs = 1000;
constexpr double kKeystrokeGoalMs = 50;
constexpr double kMatchSeconds = 6;
constexpr double kReadsPerSecondGoal = 3;
constexpr double kCpuShareGoal = 0.05;

// Takes the vector by value, so sorting leaves the caller's order alone; the two middle indexes
// coincide for an odd size (5 values: both 2) and differ for an even one (22 values: 10 and 11,
// averaged); needs at least one value.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

[[noreturn]] void fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // Made before the QApplication, so the presets below land in the temporary home's documents
  // folder.
  bench::TemporaryHome home;
  if (!home.isValid()) fail("no temporary home folder");
  QApplication qt(argc, argv);

  marrowen::pedal::SteadyClock clock;
  marrowen::pedal::EmulatedPedalOptions pedalOptions;
  pedalOptions.timed = true;
  auto pedal = std::make_shared<marrowen::pedal::EmulatedPedal>(clock, pedalOptions);
  marrowen::EmulatedFtDriver driver;
  driver.addDevice(pedal, "MK3-BENCH");
  // Confirmation questions are answered yes.
  bench::QuietDialogs dialogs(true);
  EditorApp app(bench::editorOver(driver, dialogs));
  MainWindow& main = *app.mainWindow();
  main.show();

  // A folder of presets with names a player gives ("Bass 0042 warm").
  const QString folder = QString::fromStdString(marrowen::presetFolder(UserSettings().documentsFolder().toStdString()));
  QDir().mkpath(folder);
  const char* moods[] = {"warm", "fat", "thin", "dark", "glass", "fuzz", "clean"};
  for (int i = 0; i < kPresets; ++i) {
    marrowen::PresetValues values{};
    // The first value differs per preset modulo 1024, e.g. i = 1030 gives 6 << 13 = 49152.
    values[0] = std::uint32_t(i % 1024) << 13;
    values[4] = 0x00400000;
    // i % 3 picks Bass for two presets in three, so i = 42 gives "Lead 0042 warm.txt" and i = 43
    // gives "Bass 0043 fat.txt".
    QFile file(folder + QStringLiteral("/%1 %2 %3.txt").arg(i % 3 ? "Bass" : "Lead").arg(i, 4, 10, QChar('0')).arg(moods[i % 7]));
    if (!file.open(QIODevice::WriteOnly)) fail("cannot write the preset folder");
    file.write(QByteArray::fromStdString(marrowen::buildPresetFileBytes(values)));
  }

  // Where opening goes: reading the folders alone.
  const double list0 = bench::wallMs();
  // Reading the folder alone is timed to show how much of each open it makes up; a count other
  // than kPresets stops the benchmark.
  const std::size_t listed = listPresets({folder}).size();
  const double listMs = bench::wallMs() - list0;
  if (listed != std::size_t(kPresets)) fail("the folder does not hold every preset");

  // Opening: from the menu item to the window listing every preset, folder read afresh.
  PresetLibraryWindow* library = main.presetTools()->libraryWindow();
  QAction* open = main.findChild<QAction*>(QStringLiteral("presetLibraryAction"));
  std::vector<double> opens;
  for (int r = 0; r < kOpenRounds; ++r) {
    // Hiding first, with its events handled, makes every trigger open the window and read the
    // folder afresh.
    library->hide();
    qt.processEvents();
    const double t0 = bench::wallMs();
    open->trigger();
    // Handling events after the trigger puts the queued listing work inside the timed span.
    qt.processEvents();
    opens.push_back(bench::wallMs() - t0);
    if (library->presetCount() != kPresets) fail("the library did not list every preset");
  }

  // Filtering: each keystroke of "bass 0042 warm", then erasing it again.
  auto* filter = findWidget<QLineEdit>(library, "filterEdit");
  // Eleven characters typed one at a time and then eleven backspaces give 22 timings; shown is
  // taken once the whole text is in.
  const QString typed = QStringLiteral("bass 0 warm");
  std::vector<double> keystrokes;
  for (QChar c : typed) {
    const double t0 = bench::wallMs();
    filter->insert(QString(c));
    qt.processEvents();
    keystrokes.push_back(bench::wallMs() - t0);
  }
  const int shown = library->shownCount();
  for (int i = 0; i < typed.size(); ++i) {
    const double t0 = bench::wallMs();
    filter->backspace();
    qt.processEvents();
    keystrokes.push_back(bench::wallMs() - t0);
  }
  // An emptied filter has to list all 5000 again.
  if (library->shownCount() != kPresets) fail("erasing the filter did not show every preset again");

  // Match Knobs: the pedal's knobs never reach the target, so it reads all the time.
  main.findChild<QAction*>(QStringLiteral("connectAction"))->trigger();
  if (!app.controller().pedalConnected()) fail("Connect did not open the emulated pedal");
  MatchKnobsWindow* match = main.presetTools()->matchWindow();
  marrowen::ParameterValues target{};
  target[0] = 0x007FE000;
  // The pedal's block value 0 never equals the target, so Match Knobs keeps reading for the whole
  // span.
  pedal->setBlockValue(0, 0);
  match->setTarget(QStringLiteral("bench"), target);
  // Counting from here keeps only the log lines written during Match Knobs.
  const qsizetype logBefore = app.consoleWindow()->log()->lines().size();
  const double cpu0 = bench::cpuMs(), wall0 = bench::wallMs();
  match->start();
  QEventLoop idle;  // the program idles in its event loop as a player's would
  // The loop quits after 6000 ms; the reads happen while exec runs the event loop.
  QTimer::singleShot(int(kMatchSeconds * 1000), &idle, &QEventLoop::quit);
  idle.exec();
  const double cpuMs = bench::cpuMs() - cpu0, wallMs = bench::wallMs() - wall0;
  const int reads = match->readCount();
  const qsizetype logLines = app.consoleWindow()->log()->lines().size() - logBefore;
  match->stop(QString());
  // rate is reads per second (20 reads in 6000 ms gives 3.33); share is a fraction, printed times
  // 100.
  const double rate = reads / (wallMs / 1000), share = cpuMs / wallMs;
  // Each read must match exactly one state request seen by the pedal.
  if (pedal->state().stateRequests != reads) fail("the pedal did not get exactly one request per read");

  // The goals are judged on the worst times; the medians are printed alongside.
  const double openMedian = median(opens), openWorst = *std::max_element(opens.begin(), opens.end());
  const double keyWorst = *std::max_element(keystrokes.begin(), keystrokes.end());
  std::printf("Preset library over %d presets\n", kPresets);
  std::printf("  open (menu to listed): median %.1f ms, worst %.1f ms of %d (goal <= %.0f ms): %s\n", openMedian,
              openWorst, kOpenRounds, kOpenGoalMs, openWorst <= kOpenGoalMs ? "goal met" : "goal missed");
  std::printf("  of which reading the folder and every preset: %.1f ms\n", listMs);
  std::printf("  filter keystrokes: median %.1f ms, worst %.1f ms of %zu (goal <= %.0f ms), %d shown for \"%s\": %s\n",
              median(keystrokes), keyWorst, keystrokes.size(), kKeystrokeGoalMs, shown, qPrintable(typed),
              keyWorst <= kKeystrokeGoalMs ? "goal met" : "goal missed");
  std::printf("Match Knobs over the timed emulated pedal for %.1f s\n", wallMs / 1000);
  std::printf("  %d reads, %.2f a second (goal >= %.0f): %s\n", reads, rate, kReadsPerSecondGoal,
              rate >= kReadsPerSecondGoal ? "goal met" : "goal missed");
  // qsizetype is cast to long long to fit %lld.
  std::printf("  %lld debug log lines written meanwhile\n", static_cast<long long>(logLines));
  std::printf("  processor %.0f ms, %.1f %% of a core, emulated pedal included (goal < %.0f %%): %s\n", cpuMs,
              share * 100, kCpuShareGoal * 100, share < kCpuShareGoal ? "goal met" : "goal missed");
  return 0;
}
