// `flash` and `verify`: a carried firmware image through the bootloader of one pedal or
// several at once. Each pedal has a worker of its own (its own thread, driver, host and
// link); they share nothing but the progress display, the terminal and the report file.

#include <QDateTime>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "cli/flash_progress.h"
#include "cli/flash_report.h"
#include "core/firmware_record.h"
#include "core/hex_text.h"

namespace marrowen::cli {

namespace {

// Flash erases and writes the image, checks it unless --no-verify was given, then restarts the
// pedal. Verify only checks, and leaves the pedal in its bootloader. Restart takes the firmware
// from the pedal's own record, checks it and restarts.
enum class Job { Flash, Verify, Restart };

// Filled by one worker for its own pedal. runJob reads ok, stopped, text and warning for the
// terminal and the exit code, and line for the report file.
struct PedalReport {
  bool ok = false;
  bool stopped = false;  // Ctrl+C ended it between two steps
  std::string text;      // the summary, or why it failed and what to do
  std::string warning;   // a check that could not be made
  ReportLine line;
};

// Shared by every worker thread and set from the signal handler. The progress callbacks read it
// and turn it into a stop of the pedal's upgrade. It is atomic so that the handler and the threads
// see the same value.
std::atomic<bool> stopRequested{false};
extern "C" void onInterrupt(int) { stopRequested = true; }

// Ctrl+C while the workers run asks them to stop between two steps instead of ending the
// program with the pedal somewhere half-way.
class InterruptScope {
 public:
  // The flag is cleared first, so a Ctrl+C left over from an earlier run cannot stop this one. The
  // handler it replaces is kept for the destructor.
  InterruptScope() {
    stopRequested = false;
    previous_ = std::signal(SIGINT, onInterrupt);
  }
  // The previous handler comes back only when runJob leaves the scope, which is after every worker
  // has returned.
  ~InterruptScope() { std::signal(SIGINT, previous_); }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Wall time from a steady clock, in seconds with a fraction, so a change of the system clock does
// not skew it.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One decimal, for example 12.345 gives "12.3 s".
std::string secondsText(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
  return buffer;
}

// The firmware number the record holds: seven zero bytes, then the number.
std::string firmwareInFlash(PedalSession& session) {
  // Eight bytes at the record's address. A failed read gives "unknown", and a record that holds no
  // number gives "none".
  const MemoryRead record = session.readFlash(kBootloaderCommands.firmwareNumberAddress, 8);
  if (record.outcome != MemoryRead::Outcome::Ok) return "unknown";
  const std::optional<std::uint8_t> number = firmwareNumberInRecord(record.bytes);
  return number ? std::to_string(*number) : "none";
}

std::string identityText(const BootloaderIdentity& id) {
  return "bootloader " + bootloaderVersionText(id.version) + ", product ID " + hexField(id.productId, 4);
}

// Runs the whole job on one pedal through a rig of its own. The steps are: open in the bootloader,
// identify it, read the record, pick the firmware (Restart only), write (Flash only), check, then
// restart (not for Verify). Every exit goes through `ended`, so the slot is always marked finished
// and the time and outcome are stamped.
PedalReport runPedal(Job job, PedalAccess& access, const std::string& serial, Catalogue::Firmware firmware,
                     const RigOptions& options, bool check, FlashProgress& progress, std::size_t slot) {
  const auto start = std::chrono::steady_clock::now();
  PedalReport report;
  // For Restart the firmware is not known until the record has been read, but `waits` below
  // already uses its name.
  if (job == Job::Restart) firmware.name = "the firmware";
  ReportLine& line = report.line;
  line.serial = serial;
  line.bytes = firmware.image.size();
  // Captures the report by reference, so the fields of `line` set before the exit stay in the copy
  // it returns.
  const auto ended = [&](bool ok, std::string outcome, std::string text) {
    progress.finished(slot);
    line.seconds = secondsSince(start);
    line.outcome = std::move(outcome);
    report.ok = ok;
    report.text = std::move(text);
    return report;
  };
  const std::string again = job == Job::Flash    ? "run flash again"
                            : job == Job::Verify ? "run verify again"
                                                 : "run restart again";
  // No advice to switch the pedal off and on: with its flash partly erased it would not start.
  std::string waits = " The pedal waits in its bootloader: run marrowen flash " + firmware.name + " to finish the upgrade.";
  // The driver comes from the access. The serial back end gives each worker a new one;
  // DriverAccess gives every worker the same one.
  PedalRig rig(access.driver(), options);
  if (!rig.open(serial, true))
    return ended(false, "no bootloader",
                 rig.failure() + " Put the pedal in upgrade mode and check its cable, then " + again + ".");
  PedalSession& session = rig.session();
  const BootloaderIdentity id = session.identifyBootloader();
  if (!id.ok) return ended(false, "not identified", "The bootloader did not say what it is: " + id.failure + " " + again + ".");
  // `after` only changes once a write has begun. Until then the report shows the record as
  // unchanged.
  line.before = firmwareInFlash(session);
  line.after = line.before;
  if (job == Job::Restart) {
    // Go only into a firmware this program knows: the record names it, the check below
    // compares the flash with it.
    const auto known = Catalogue::firmware("Firmware_" + line.before);
    if (!known)
      return ended(false, "no known firmware",
                   "The pedal's flash holds no firmware this program carries (its record: " + line.before +
                       "), so it was not restarted. Run marrowen flash Firmware_6 to write one.");
    firmware = *known;
    line.bytes = firmware.image.size();
  }

  // The phase shows "erasing" until the first block callback, then switches once to "writing".
  // Each callback turns a pending Ctrl+C into stopUpgrade, and the write then ends as Cancelled.
  if (job == Job::Flash) {
    progress.phase(slot, "erasing");
    bool writing = false;
    const CommandResult written = session.writeFirmware(firmware.image, firmware.number, [&](int value, int maximum) {
      if (stopRequested) session.stopUpgrade();
      if (!writing) progress.phase(slot, "writing");
      writing = true;
      progress.block(slot, value, maximum);
    });
    if (written.outcome == Outcome::Cancelled) {
      report.stopped = true;
      // A write cut short leaves no firmware that counts, so the report says "none" rather than
      // the old number.
      line.after = "none";
      return ended(false, "stopped", "Stopped before the upgrade was complete." + waits);
    }
    if (!written) {
      line.after = "none";
      return ended(false, "write failed",
                   "Firmware upgrade failed: " + written.message +
                       " The pedal was not restarted and stays in its bootloader; run flash again.");
    }
    // Reached only after a full write, so the record now names the new number.
    line.after = std::to_string(firmware.number);
    // A Ctrl+C that came after the last block: the write is complete, but the check and the
    // restart are skipped.
    if (stopRequested) {
      report.stopped = true;
      return ended(false, "stopped", firmware.name + " is written but was not checked, and the pedal was not restarted." + waits);
    }
  }

  // Verify always checks. Flash checks unless --no-verify was given. Restart checks too, since
  // runJob sets `check` for it as for Flash.
  if (check) {
    progress.phase(slot, "checking");
    const FirmwareCheck result = session.checkFirmware(firmware.image, firmware.number, [&](int value, int maximum) {
      if (stopRequested) session.stopUpgrade();
      progress.block(slot, value, maximum);
    });
    switch (result.outcome) {
      case FirmwareCheck::Outcome::Matches:
        line.check = "matches";
        break;
      // Read protection only warns here. Flash and Restart still go on to restart, but Verify
      // turns it into a failure below.
      case FirmwareCheck::Outcome::Refused:
        line.check = "not readable";
        report.warning = "Warning: " + result.text;
        break;
      // A difference never leads to a restart, whatever the job. Only the advice differs by job.
      case FirmwareCheck::Outcome::Differs:
        line.check = "differs at 0x" + hexField(result.firstDifference, 8);
        if (job == Job::Verify)
          return ended(false, "differs", "The pedal does not hold " + firmware.name + ": " + result.text);
        if (job == Job::Restart)
          return ended(false, "not restarted",
                       result.text + " The pedal was not restarted; run marrowen flash " + firmware.name + ".");
        return ended(false, "not restarted",
                     result.text + " The pedal was not restarted and waits in its bootloader; run flash again.");
      case FirmwareCheck::Outcome::Failed:
        line.check = "failed";
        // With the stop flag set, a check that ends as Failed is reported as stopped, not as a
        // failure.
        if (stopRequested) {
          report.stopped = true;
          return ended(false, "stopped", "Stopped while checking." + waits);
        }
        return ended(false, "check failed", result.text + " The pedal waits in its bootloader; " + again + ".");
    }
  } else {
    line.check = "skipped";
  }

  // Verify ends here without restarting. "not readable" is a failure for Verify because nothing
  // could be compared.
  if (job == Job::Verify) {
    if (line.check == "not readable")
      return ended(false, "not readable", "The pedal's flash cannot be read back (read protection), so it was not verified.");
    return ended(true, "matches",
                 "holds " + firmware.name + " (" + std::to_string(firmware.image.size()) + " bytes, " + identityText(id) +
                     ", " + secondsText(secondsSince(start)) + "); it still waits in its bootloader: marrowen restart starts it");
  }
  // Reached only when the check matched, was skipped or was refused.
  const CommandResult go = session.restartPedal();
  if (!go)
    return ended(false, "no restart",
                 "The firmware is written, but the pedal did not confirm its restart: " + go.message +
                     " Switch the pedal off and on to start it.");
  if (job == Job::Restart)
    return ended(true, "restarted",
                 "the pedal restarted into " + firmware.name + " (" + identityText(id) + ", " +
                     secondsText(secondsSince(start)) + ")");
  // ", checked" appears only when the check ran and matched. A check refused for read protection
  // leaves it out.
  return ended(true, "restarted",
               firmware.name + " written" + (check && line.check == "matches" ? ", checked" : "") +
                   " and the pedal restarted (" + std::to_string(firmware.image.size()) + " bytes, " + identityText(id) +
                   ", " + secondsText(secondsSince(start)) + ")");
}

// Restart has no argument, so "restart" serves only as the name in the progress line and in the
// retry command.
int runJob(CommandRun& run, Job job) {
  Catalogue::Firmware firmware;
  // This relies on checkFlash having already accepted argument 0, so the optional is not tested
  // again here.
  if (job != Job::Restart) firmware = *Catalogue::firmware(run.invocation.arguments.value(0).toStdString());
  else firmware.name = "restart";
  const std::vector<std::string>& serials = run.serials;
  PedalAccess& access = *run.access;
  Terminal& terminal = run.terminal;
  const RigOptions& options = run.rigOptions;
  const bool check = job == Job::Verify || !run.invocation.noVerify;
  // One display for all workers. Its methods take its own lock, so workers on different threads
  // can call it.
  FlashProgress progress(terminal, serials, firmware.name);
  // Sized up front, so each worker writes only its own index and the vector itself is never
  // resized while threads run.
  std::vector<PedalReport> reports(serials.size());
  // Each worker's log lines name its pedal when there are several.
  auto optionsFor = [&](std::size_t i) {
    RigOptions own = options;
    if (serials.size() > 1 && options.log)
      own.log = [log = options.log, tag = "[" + serials[i] + "] "](std::string_view line, bool scroll) {
        log(tag + std::string(line), scroll);
      };
    return own;
  };
  {
    // The scope covers both branches and closes only after every worker has returned, so Ctrl+C
    // stays caught for the whole job.
    InterruptScope interrupts;
    // Threads are used only for more than one pedal and only when the back end allows drivers to
    // run at the same time. Otherwise the pedals are served one after another on this thread, in
    // the same slots.
    if (serials.size() > 1 && access.parallel()) {
      std::vector<std::unique_ptr<QThread>> workers;
      for (std::size_t i = 0; i < serials.size(); ++i) {
        // i and the tagged options are captured by value. Everything else is captured by
        // reference, which holds because every thread is waited for before these locals go out of
        // scope.
        workers.emplace_back(QThread::create([&, i, own = optionsFor(i)] {
          reports[i] = runPedal(job, access, serials[i], firmware, own, check, progress, i);
        }));
        workers.back()->start();
      }
      // All workers must end before the progress line is closed and the reports are read.
      for (auto& worker : workers) worker->wait();
    } else {
      for (std::size_t i = 0; i < serials.size(); ++i)
        reports[i] = runPedal(job, access, serials[i], firmware, optionsFor(i), check, progress, i);
    }
  }
  progress.close();

  std::string reportFailure;
  if (!run.invocation.report.isEmpty()) {
    // One UTC timestamp is shared by every line of the run.
    const QString when = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    std::vector<ReportLine> lines;
    for (PedalReport& r : reports) {
      r.line.time = when.toStdString();
      lines.push_back(r.line);
    }
    // Empty when the file was written. Otherwise its text is printed as an error after the pedal
    // lines.
    reportFailure = appendReport(run.invocation.report, lines);
  }

  std::vector<std::string> failed;
  bool stopped = false;
  for (std::size_t i = 0; i < serials.size(); ++i) {
    if (!reports[i].warning.empty()) terminal.error(serials[i] + ": " + reports[i].warning);
    stopped = stopped || reports[i].stopped;
    if (!reports[i].ok) failed.push_back(serials[i]);
    // With one pedal, only a success is printed here. Its failure text goes to the error stream
    // below instead. With several pedals, every pedal gets a line.
    if (serials.size() > 1 || reports[i].ok)
      terminal.print(serials[i] + ": " + (reports[i].ok ? "" : "failed: ") + reports[i].text);
  }
  if (!reportFailure.empty()) terminal.error(reportFailure);
  // A stop outweighs any failure and gives the interrupted exit code.
  if (stopped) {
    if (serials.size() == 1) terminal.error(reports.front().text);
    return kExitInterrupted;
  }
  // Every pedal succeeded, but an unwritten report still makes the run fail.
  if (failed.empty()) return reportFailure.empty() ? kExitOk : kExitFailed;
  if (serials.size() == 1) {
    terminal.error(reports.front().text);
    return kExitFailed;
  }
  // The retry command names only the failed pedals. For example, A1 and B2 failing a flash of
  // Firmware_6 gives "marrowen flash Firmware_6 --port A1 --port B2".
  std::string again = std::string("marrowen ") + (job == Job::Flash    ? "flash " + firmware.name
                                                   : job == Job::Verify ? "verify " + firmware.name
                                                                        : std::string("restart"));
  for (const std::string& s : failed) again += " --port " + s;
  terminal.error(std::to_string(failed.size()) + " of " + std::to_string(serials.size()) +
                 " pedals failed (see above); run this again for them: " + again);
  return kExitFailed;
}

}  // namespace

// Used for both flash and verify. The message names whichever command was invoked.
std::string checkFlash(const Invocation& invocation, const Catalogue&, Prepared&) {
  const std::string given = invocation.arguments.value(0).toStdString();
  if (!Catalogue::firmware(given))
    return "There is no firmware \"" + given + "\"; " + invocation.command->name + " takes Firmware_5 or Firmware_6";
  return {};
}

// The run functions the command table's rows point to, one per job.
int runFlash(CommandRun& run) { return runJob(run, Job::Flash); }
int runVerify(CommandRun& run) { return runJob(run, Job::Verify); }
int runRestart(CommandRun& run) { return runJob(run, Job::Restart); }

}  // namespace marrowen::cli
