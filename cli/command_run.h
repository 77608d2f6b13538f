#pragma once
// What one command works with, the shared way it ends, and the functions of the command
// table's rows (each row names its check and its run).
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/pedal_access.h"
#include "cli/pedal_rig.h"
#include "cli/terminal.h"
#include "link/pedal_session.h"

namespace marrowen::cli {

struct CommandRun {
  const Invocation& invocation;
  const Prepared& prepared;
  Terminal& terminal;
  const Catalogue& catalogue;
  // How pedals are reached (null for commands that reach none), and how their links are
  // set up.
  PedalAccess* access;
  const RigOptions& rigOptions;
  // The bridges the run talks to (commands that reach pedals).
  std::vector<std::string> serials;
  // The open pedal of a command that reaches one; null otherwise.
  PedalRig* rig = nullptr;
  Confirm confirm;
  // The question last asked without an answer (no --yes and no terminal to ask on).
  std::string unanswered;

  PedalSession& session() { return rig->session(); }
};

// The exit code of a command's result, with its one error line: `what` names the command
// ("Store") for the text.
int finish(CommandRun& run, const CommandResult& result, std::string_view what);

// Checks of the rows' arguments.
std::string checkSet(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkAssign(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkFootswitch(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkTuning(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkMidi(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkUpload(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkPreset(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkFlash(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkEeprom(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
std::string checkRaw(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);

// The rows' runs.
int runList(CommandRun& run);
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
int runFlash(CommandRun& run);
int runEeprom(CommandRun& run);
int runRaw(CommandRun& run);
int runCoeff(CommandRun& run);
int runTuningData(CommandRun& run);

}  // namespace marrowen::cli
