// `flash`: a carried firmware image through the bootloader of one pedal or several at
// once. Each pedal has a worker of its own (its own thread, driver, host and link); they
// share nothing but the progress display and the terminal.

#include <QThread>
#include <chrono>
#include <cstdio>
#include <memory>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "cli/flash_progress.h"

namespace marrowen::cli {

namespace {

struct FlashReport {
  bool ok = false;
  std::string text;  // the summary, or why it failed and what to do
};

std::string seconds(std::chrono::steady_clock::duration d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f s", std::chrono::duration<double>(d).count());
  return buffer;
}

FlashReport flashPedal(PedalAccess& access, const std::string& serial, const Catalogue::Firmware& firmware,
                       const RigOptions& options, FlashProgress& progress, std::size_t slot) {
  const auto start = std::chrono::steady_clock::now();
  PedalRig rig(access.driver(), options);
  if (!rig.open(serial, true))
    return {false, rig.failure() + " Put the pedal in upgrade mode and check its cable, then run flash again."};
  const CommandResult written = rig.session().writeFirmware(
      firmware.image, firmware.number, [&](int value, int maximum) { progress.block(slot, value, maximum); });
  progress.finished(slot);
  if (!written)
    return {false, "Firmware upgrade failed: " + written.message +
                       " The pedal was not restarted and stays in its bootloader; run flash again."};
  const CommandResult go = rig.session().restartPedal();
  if (!go)
    return {false, "The firmware is written, but the pedal did not confirm its restart: " + go.message +
                       " Switch the pedal off and on to start it."};
  return {true, firmware.name + " written and the pedal restarted (" + std::to_string(firmware.image.size()) +
                    " bytes, " + seconds(std::chrono::steady_clock::now() - start) + ")"};
}

}  // namespace

std::string checkFlash(const Invocation& invocation, const Catalogue&, Prepared&) {
  const std::string given = invocation.arguments.value(0).toStdString();
  if (!Catalogue::firmware(given)) return "There is no firmware \"" + given + "\"; flash takes Firmware_5 or Firmware_6";
  return {};
}

int runFlash(CommandRun& run) {
  const Catalogue::Firmware firmware = *Catalogue::firmware(run.invocation.arguments.value(0).toStdString());
  const std::vector<std::string>& serials = run.serials;
  PedalAccess& access = *run.access;
  Terminal& terminal = run.terminal;
  const RigOptions& options = run.rigOptions;
  FlashProgress progress(terminal, serials, firmware.name);
  std::vector<FlashReport> reports(serials.size());
  // Each worker's log lines name its pedal when there are several.
  auto optionsFor = [&](std::size_t i) {
    RigOptions own = options;
    if (serials.size() > 1 && options.log)
      own.log = [log = options.log, tag = "[" + serials[i] + "] "](std::string_view line, bool scroll) {
        log(tag + std::string(line), scroll);
      };
    return own;
  };
  if (serials.size() > 1 && access.parallel()) {
    std::vector<std::unique_ptr<QThread>> workers;
    for (std::size_t i = 0; i < serials.size(); ++i) {
      workers.emplace_back(QThread::create([&, i, own = optionsFor(i)] {
        reports[i] = flashPedal(access, serials[i], firmware, own, progress, i);
      }));
      workers.back()->start();
    }
    for (auto& worker : workers) worker->wait();
  } else {
    for (std::size_t i = 0; i < serials.size(); ++i)
      reports[i] = flashPedal(access, serials[i], firmware, optionsFor(i), progress, i);
  }
  progress.close();

  std::vector<std::string> failed;
  for (std::size_t i = 0; i < serials.size(); ++i) {
    if (!reports[i].ok) failed.push_back(serials[i]);
    if (serials.size() > 1 || reports[i].ok)
      terminal.print(serials[i] + ": " + (reports[i].ok ? "" : "failed: ") + reports[i].text);
  }
  if (failed.empty()) return kExitOk;
  if (serials.size() == 1) {
    terminal.error(reports.front().text);
    return kExitFailed;
  }
  std::string again = "marrowen flash " + firmware.name;
  for (const std::string& s : failed) again += " --port " + s;
  terminal.error(std::to_string(failed.size()) + " of " + std::to_string(serials.size()) +
                 " pedals failed (see above); run flash again for them: " + again);
  return kExitFailed;
}

}  // namespace marrowen::cli
