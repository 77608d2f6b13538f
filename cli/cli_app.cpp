/*
 * Runs one terminal command. runCli parses the arguments, runs the command's check and lets
 * runWithoutPedal finish when it can, then opens pedal access only as far as the command's Reach
 * needs. Reach::None and Reach::Bridges run at once, Reach::Pedals runs after choosePedals has
 * picked serials, and any other reach runs after a PedalRig has opened the first chosen serial.
 * The list, coefficient and tuning-data commands are defined here as well, taking the same
 * CommandRun.
 */
#include "cli/cli_app.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "cli/argument_names.h"
#include "cli/coefficient_table.h"
#include "cli/command_run.h"
#include "cli/pedal_access.h"
#include "cli/preset_library_commands.h"
#include "cli/terminal.h"
#include "core/filter_coefficients.h"
#include "core/tuning_table.h"
#include "link/demo_pedal.h"

namespace marrowen::cli {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

constexpr std::string_view kDemoNotice =
    "--demo: the pedal is emulated and starts fresh on each call, so nothing stored or written on it "
    "carries over to the next call.";

// Each bridge shows as its serial with its port in brackets, comma-separated.
std::string bridgeList(const std::vector<Bridge>& bridges) {
  std::string list;
  for (const Bridge& b : bridges) list += (list.empty() ? "" : ", ") + b.serial + " (" + b.port + ")";
  return list;
}

}  // namespace

// Columns are at least as wide as their headings (6 for SERIAL, 11 for DESCRIPTION) and grow to
// the longest entry, and each cell is padded with two more spaces. The port column comes last and
// is not padded. Finding no bridge still exits ok.
int runList(CommandRun& run) {
  Terminal& terminal = run.terminal;
  const std::vector<Bridge> bridges = run.access->list();
  if (bridges.empty()) {
    terminal.print("No bridge found");
    return kExitOk;
  }
  std::size_t serialWidth = 6, descriptionWidth = 11;
  for (const Bridge& b : bridges) {
    serialWidth = std::max(serialWidth, b.serial.size());
    descriptionWidth = std::max(descriptionWidth, b.description.size());
  }
  auto row = [&](std::string serial, std::string description, const std::string& port) {
    serial.resize(serialWidth + 2, ' ');
    description.resize(descriptionWidth + 2, ' ');
    return serial + description + port + "\n";
  };
  std::string table = row("SERIAL", "DESCRIPTION", "PORT");
  for (const Bridge& b : bridges) table += row(b.serial, b.description, b.port);
  terminal.print(table);
  return kExitOk;
}

// The note's distance from kFilterReferenceIndex becomes the semitone offset. --q and --boost
// replace the defaults only when given, and text that is no number stops with a usage exit before
// any table is printed.
int runCoeff(CommandRun& run) {
  const Invocation& inv = run.invocation;
  Terminal& terminal = run.terminal;
  const std::optional<int> note = noteOf(text(inv.arguments[0]));
  if (!note) {
    terminal.error("There is no note \"" + text(inv.arguments[0]) + "\"; notes run from A1 to G#5 (A#2, C3 ...)");
    return kExitUsage;
  }
  FilterGeneratorSettings settings;
  settings.semitoneOffset = *note - kFilterReferenceIndex;
  for (auto [field, target, label] : {std::tuple{inv.q, &settings.q, "--q"}, std::tuple{inv.boost, &settings.boost, "--boost"}}) {
    if (field.isEmpty()) continue;
    bool ok = false;
    *target = field.toDouble(&ok);
    if (!ok) {
      terminal.error(std::string(label) + " takes a number, not \"" + text(field) + "\"");
      return kExitUsage;
    }
  }
  const FixedPointSection section = fixedPointSection(settings);
  if (!section.error.empty()) {
    terminal.error(section.error + " Choose another --q or --boost.");
    return kExitUsage;
  }
  terminal.print(coefficientTable(section));
  // The table is printed even when a coefficient overflows; each one that does adds a warning on
  // the error stream afterwards.
  for (const FixedPointCoefficient& c : section.coefficients)
    if (!c.fits)
      terminal.error("Warning: " + std::string(c.name) + " does not fit 32 bits; only its low 32 bits are shown.");
  return kExitOk;
}

int runTuningData(CommandRun& run) {
  run.terminal.print(buildTuningData());
  return kExitOk;
}

namespace {

struct Choice {
  std::vector<std::string> serials;
  int exitCode = kExitOk;
};

// The bridges a run talks to: those named by --port (serial number or port path), all
// with --all, or else the only one attached.
Choice choosePedals(const Invocation& inv, PedalAccess& access, Terminal& terminal) {
  const std::vector<Bridge> bridges = access.list();
  const char* none = "No pedal is attached. Plug one in (or try --demo), then check with marrowen list.";
  Choice choice;
  // Without --port, --all takes every listed bridge, while a plain run needs exactly one. No
  // bridge attached is a failure; several without --all is a usage error.
  if (inv.all || inv.ports.isEmpty()) {
    if (bridges.empty()) {
      terminal.error(none);
      return {{}, kExitFailed};
    }
    if (!inv.all && bridges.size() > 1) {
      terminal.error(std::to_string(bridges.size()) + " bridges are attached: " + bridgeList(bridges) +
                     "; choose one with --port SERIAL.");
      return {{}, kExitUsage};
    }
    for (const Bridge& b : bridges) choice.serials.push_back(b.serial);
    return choice;
  }
  // Each --port is tried as a serial number, then as a port path. Comparing canonical paths lets a
  // symlink to a listed port match. An unlisted path that contains a slash and exists is opened
  // through addPort.
  for (const QString& given : inv.ports) {
    const std::string port = text(given);
    const QString canonical = QFileInfo(given).canonicalFilePath();
    auto named = std::find_if(bridges.begin(), bridges.end(), [&](const Bridge& b) { return b.serial == port; });
    if (named == bridges.end())
      named = std::find_if(bridges.begin(), bridges.end(), [&](const Bridge& b) {
        return b.port == port || (!canonical.isEmpty() && QFileInfo(QString::fromStdString(b.port)).canonicalFilePath() == canonical);
      });
    std::string serial;
    if (named != bridges.end()) {
      serial = named->serial;
    } else if (port.find('/') != std::string::npos && QFileInfo::exists(given) && access.addPort(port)) {
      serial = port;  // a serial port that is not listed, opened by its path
    } else {
      terminal.error("No bridge has the serial number or port \"" + port + "\"" +
                     (bridges.empty() ? std::string("; none is attached") : "; attached: " + bridgeList(bridges)) +
                     ". Check the cable, then name one that marrowen list shows.");
      return {{}, kExitFailed};
    }
    // Duplicates are dropped while order is kept, so a bridge named both by serial and by path is
    // used once.
    if (std::find(choice.serials.begin(), choice.serials.end(), serial) == choice.serials.end())
      choice.serials.push_back(serial);
  }
  return choice;
}

// The callback holds references, so inv, context, terminal and unanswered must outlive it. --yes
// answers yes without asking. An interactive input asks and accepts only an answer starting with y
// or Y. Otherwise the question is written to unanswered, replacing any earlier one, and the answer
// is no.
Confirm makeConfirm(const Invocation& inv, CliContext& context, Terminal& terminal, std::string& unanswered) {
  return [&inv, &context, &terminal, &unanswered](std::string_view question) {
    if (inv.yes) return true;
    if (context.in && context.inIsTerminal) {
      terminal.ask(std::string(question) + " [y/N] ");
      std::string answer;
      std::getline(*context.in, answer);
      return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    }
    unanswered = question;
    return false;
  };
}

}  // namespace

int runCli(const QStringList& arguments, CliContext& context) {
  Terminal terminal(context.out, context.err, context.outIsTerminal);
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.invocation) {
    // A parse that yields no invocation ends here with the parser's exit code; its text goes to
    // the error stream only when it is an error.
    if (parsed.isError)
      terminal.error(parsed.text);
    else
      terminal.print(parsed.text);
    return parsed.exitCode;
  }
  const Invocation& inv = *parsed.invocation;
  const CommandSpec& command = *inv.command;

  const Catalogue catalogue = Catalogue::carried();
  Prepared prepared;
  // A check's problem is a usage error pointing to the command's help, unless the check marked a
  // refused file, which is a plain failure that shows the problem alone.
  if (command.check) {
    if (const std::string problem = command.check(inv, catalogue, prepared); !problem.empty()) {
      if (prepared.fileRefused) {
        terminal.error(problem);
        return kExitFailed;
      }
      terminal.error(problem + "; see marrowen " + command.name + " --help");
      return kExitUsage;
    }
  }

  if (const std::optional<int> code = runWithoutPedal(inv, prepared, terminal)) return *code;

  // A context may supply its own access; otherwise one is built here and kept by ownAccess for the
  // rest of the call. With --demo, the emulated driver gets the carried Firmware_6 image, or an
  // empty image when it cannot be read. Commands of Reach::None never get an access built here.
  std::unique_ptr<PedalAccess> ownAccess;
  PedalAccess* access = context.access;
  if (!access && command.reach != Reach::None) {
    const std::vector<std::uint8_t> six =
        inv.demo ? Catalogue::firmware("Firmware_6").value_or(Catalogue::Firmware{}).image : std::vector<std::uint8_t>{};
    ownAccess = inv.demo ? std::make_unique<DriverAccess>(std::shared_ptr<FtDriver>(makeDemoDriver(six)), "demo")
                         : makeSerialAccess();
    // Each call builds its own emulated pedal: what one call stores is gone in the next.
    if (inv.demo) terminal.error(kDemoNotice);
    access = ownAccess.get();
  }
  RigOptions options;
  options.replyLimitMs = inv.timeoutMs;
  if (inv.log) options.log = [&terminal](std::string_view line, bool) { terminal.log(line); };
  CommandRun run{inv, prepared, terminal, catalogue, access, options, {}, nullptr, {}, {}};
  // A question left without an answer is noted in the run, for the error line.
  run.confirm = makeConfirm(inv, context, terminal, run.unanswered);
  // These run before any pedal is chosen, so run.serials stays empty for them.
  if (command.reach == Reach::None || command.reach == Reach::Bridges) return command.run(run);

  Choice choice = choosePedals(inv, *access, terminal);
  if (choice.exitCode != kExitOk) return choice.exitCode;
  run.serials = std::move(choice.serials);
  if (command.reach == Reach::Pedals) return command.run(run);

  // Only the first chosen serial is opened. The rig lives in this call's frame, so run.rig is
  // valid only until runCli returns.
  PedalRig rig(access->driver(), options);
  if (!rig.open(run.serials.front(), false)) {
    terminal.error(rig.failure() + " Check the cable and the port (marrowen list), then try again.");
    return kExitFailed;
  }
  run.rig = &rig;
  return command.run(run);
}

}  // namespace marrowen::cli
