#pragma once
// What one command works with once its pedal is open, and the shared ways it ends.
#include <array>
#include <optional>
#include <string>

#include "cli/catalogue.h"
#include "cli/command_line.h"
#include "cli/pedal_rig.h"
#include "cli/terminal.h"
#include "link/pedal_session.h"

namespace marrowen::cli {

// What the arguments give once checked, before any pedal is opened.
struct Prepared {
  std::string fileBytes;  // the file of `preset load`
  // A file named in the arguments cannot be used (not a preset, not a regular file): the
  // command fails (exit 1) rather than being misused (exit 2).
  bool fileRefused = false;
  // The presets of `preset diff` (none: the pedal's settings) and of `match`.
  std::array<std::optional<ParameterValues>, 2> diffValues;
};

// Checks a command's own arguments (names, numbers, files) before the pedal is opened;
// the text of a usage error, or empty.
std::string checkArguments(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);

struct CommandRun {
  const Invocation& invocation;
  const Prepared& prepared;
  Terminal& terminal;
  PedalRig& rig;
  const Catalogue& catalogue;
  Confirm confirm;
  // The question last asked without an answer (no --yes and no terminal to ask on).
  std::string unanswered;

  PedalSession& session() { return rig.session(); }
};

// The exit code of a command's result, with its one error line: `what` names the command
// ("Store") for the text.
int finish(CommandRun& run, const CommandResult& result, std::string_view what);

// Each command; the pedal is open.
int runState(CommandRun& run);
int runSet(CommandRun& run);
int runAssign(CommandRun& run);
int runFootswitch(CommandRun& run);
int runTuning(CommandRun& run);
int runMidi(CommandRun& run);
int runStore(CommandRun& run);
int runUpload(CommandRun& run);
int runUploadTuningData(CommandRun& run);
int runPreset(CommandRun& run);
int runEeprom(CommandRun& run);
int runRaw(CommandRun& run);

}  // namespace marrowen::cli
