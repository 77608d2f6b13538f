/*
 * Checks and runs the preset library commands. The argument checks read every named preset file
 * into Prepared::diffValues before any pedal is opened, and a file that cannot be read sets
 * fileRefused. runWithoutPedal then serves `preset list` and a diff of two files directly. A diff
 * with `pedal` on one side goes to runPresetDiff, which fills that side from one state read.
 * `match` repeats state reads every kMatchReadPeriodMs until all knobs match.
 */
#include "cli/preset_library_commands.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include "core/knob_match.h"
#include "core/parameter_text.h"
#include "core/settings_compare.h"
#include "files/preset_folder.h"

namespace marrowen::cli {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// Case-insensitive, so "Pedal" and "PEDAL" also stand for the pedal.
bool isPedalWord(const QString& argument) { return argument.compare(QLatin1String("pedal"), Qt::CaseInsensitive) == 0; }

// `sub` is compared with the first argument after the command name; a missing command or empty
// argument list never matches.
bool isPresetCommand(const Invocation& inv, const char* sub) {
  return inv.command && std::string_view(inv.command->name) == "preset" && !inv.arguments.isEmpty() &&
         inv.arguments[0] == QLatin1String(sub);
}

// A preset named in the arguments, as the library reads it.
std::string readPresetArgument(const QString& path, std::optional<PresetValues>& values, Prepared& prepared) {
  // Empty on success with `values` filled; on failure the text names the path and the reader's
  // error.
  QString error;
  values = readPresetValues(path, &error);
  if (values) return {};
  prepared.fileRefused = true;
  return "Error loading file \"" + text(path) + "\": " + text(error);
}

// A file shows by its name without folder or a trailing ".txt", so "/x/Warm.txt" becomes "Warm".
std::string presetLabel(const QString& argument) {
  if (isPedalWord(argument)) return "pedal";
  const QString name = QFileInfo(argument).fileName();
  return text(name.endsWith(QLatin1String(".txt")) ? name.chopped(4) : name);
}

int runPresetList(const Invocation& inv, Terminal& terminal) {
  // A folder given after `list` replaces the default preset folders.
  const QStringList folders = inv.arguments.size() > 1 ? QStringList{inv.arguments[1]} : presetFolders(documentsFolder());
  const std::vector<PresetEntry> entries = listPresets(folders);
  if (entries.empty()) {
    terminal.print("No presets in " + text(folders.join(QStringLiteral(", "))));
    return kExitOk;
  }
  // Starts at 4, the width of "NAME"; widths are counted in UTF-8 bytes. With a longest name of 10
  // bytes, the name column is 12 wide.
  std::size_t width = 4;
  for (const PresetEntry& e : entries) width = std::max<std::size_t>(width, std::size_t(e.name.toUtf8().size()));
  auto row = [&](std::string name, const std::string& date, const std::string& values) {
    name.resize(width + 2, ' ');
    return name + date + "  " + values + "\n";
  };
  // The MODIFIED heading is padded to 16 characters, the length of "yyyy-MM-dd hh:mm".
  std::string table = row("NAME", "MODIFIED        ", "VALUES");
  for (const PresetEntry& e : entries)
    table += row(text(e.name), text(e.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                 e.values ? presetGlance(*e.values) : "(not a preset file)");
  terminal.print(table);
  return kExitOk;
}

}  // namespace

std::string checkLibraryArguments(const Invocation& inv, Prepared& prepared) {
  if (isPresetCommand(inv, "list")) {
    // arguments[0] is "list", so a size of 2 means one folder.
    if (inv.arguments.size() > 2) return "preset list takes at most one folder";
    if (inv.arguments.size() == 2 && !QFileInfo(inv.arguments[1]).isDir())
      return "\"" + text(inv.arguments[1]) + "\" is not a folder";
    return {};
  }
  if (isPresetCommand(inv, "diff")) {
    // "diff" plus exactly two sides.
    if (inv.arguments.size() != 3) return "preset diff takes two presets: FILE FILE or FILE pedal";
    if (isPedalWord(inv.arguments[1]) && isPedalWord(inv.arguments[2]))
      return "preset diff compares a preset with another or with the pedal, not the pedal with itself";
    // Side 0 is arguments[1] and fills diffValues[0]; a `pedal` side is left empty for
    // runPresetDiff to fill.
    for (int side = 0; side < 2; ++side) {
      const QString& argument = inv.arguments[side + 1];
      if (isPedalWord(argument)) continue;
      if (std::string problem = readPresetArgument(argument, prepared.diffValues[std::size_t(side)], prepared);
          !problem.empty())
        return problem;
    }
    return {};
  }
  return {};
}

// `match` has no subcommand, so its file is arguments[0]; its values go into diffValues[0], where
// runMatch expects them.
std::string checkMatch(const Invocation& inv, const Catalogue&, Prepared& prepared) {
  return readPresetArgument(inv.arguments[0], prepared.diffValues[0], prepared);
}

std::optional<int> runWithoutPedal(const Invocation& inv, const Prepared& prepared, Terminal& terminal) {
  if (isPresetCommand(inv, "list")) return runPresetList(inv, terminal);
  // Both sides are filled only when neither is `pedal`; otherwise none is returned and the command
  // needs the pedal.
  if (isPresetCommand(inv, "diff") && prepared.diffValues[0] && prepared.diffValues[1]) {
    terminal.print(comparisonText(compareValues(*prepared.diffValues[0], *prepared.diffValues[1]),
                                  presetLabel(inv.arguments[1]), presetLabel(inv.arguments[2])));
    return kExitOk;
  }
  return std::nullopt;
}

int runPresetDiff(CommandRun& run) {
  // A read only: the state request, nothing written back.
  const StateResult read = run.session().readState(ParameterSet{});
  if (!read.state) return finish(run, read, "Request");
  const ParameterValues pedal = read.state->parameters.values;
  // An empty side takes the pedal's values. The checks refuse `pedal` on both sides, so at least
  // one side comes from a file.
  const ParameterValues left = run.prepared.diffValues[0].value_or(pedal);
  const ParameterValues right = run.prepared.diffValues[1].value_or(pedal);
  run.terminal.print(comparisonText(compareValues(left, right), presetLabel(run.invocation.arguments[1]),
                                    presetLabel(run.invocation.arguments[2])));
  return kExitOk;
}

int runMatch(CommandRun& run) {
  // Set by checkMatch, which must have succeeded before this runs.
  const ParameterValues target = *run.prepared.diffValues[0];
  std::string shown;
  QElapsedTimer sinceRead;
  for (;;) {
    // Restarted before each read, so the period includes the time the read takes.
    sinceRead.start();
    // Only the state request goes out: watching the knobs never changes the pedal.
    const StateResult read = run.session().readState(ParameterSet{});
    if (!read.state) {
      run.terminal.error("The pedal stopped answering, so matching stopped: " + read.message);
      return kExitFailed;
    }
    const std::vector<KnobReading> readings = readKnobs(target, read.state->parameters.values);
    const std::string lines = knobLines(readings);
    // A block is printed again only when something changed.
    if (lines != shown) run.terminal.print((shown.empty() ? "" : "\n") + lines);
    shown = lines;
    if (allKnobsMatch(readings)) return kExitOk;
    // If a read took 120 ms, the loop sleeps 180 ms; if it took 300 ms or more, the next read
    // starts at once.
    const qint64 left = kMatchReadPeriodMs - sinceRead.elapsed();
    if (left > 0) run.rig->host().sleepMs(int(left));
  }
}

}  // namespace marrowen::cli
