#pragma once
// The one table of the terminal program's commands: name, arguments, help, what it
// talks to, the check of its arguments and the function that runs it. Parsing, the
// help texts and the run all walk this table, so a new command is one row and one
// function.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/catalogue.h"
#include "cli/command_line.h"
#include "core/pedal_settings.h"

namespace marrowen::cli {

struct CommandRun;

// What a command talks to.
enum class Reach {
  None,      // nothing: it computes or prints what the program carries
  Bridges,   // the list of attached bridges
  OnePedal,  // one pedal, opened before the command runs
  Pedals,    // one pedal or several, each opened by the command's own workers
};

// What the arguments give once checked, before any pedal is opened.
struct Prepared {
  std::string fileBytes;  // the file of `preset load`
  // A file named in the arguments cannot be used (not a preset, not a regular file): the
  // command fails (exit 1) rather than being misused (exit 2).
  bool fileRefused = false;
  // The presets of `preset diff` (none: the pedal's settings) and of `match`.
  std::array<std::optional<ParameterValues>, 2> diffValues;
};

struct CommandSpec {
  const char* name;
  const char* synopsis;  // after the name
  const char* summary;   // one line for the command list
  const char* details;   // the command's own help, after its usage line
  unsigned options;      // CommandOption bits
  int minArguments;
  int maxArguments;      // -1: no limit
  Reach reach;
  // Checks the command's own arguments (names, numbers, files) before any pedal is opened:
  // the text of a usage error, or empty. Null: nothing to check.
  std::string (*check)(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
  int (*run)(CommandRun& run);
};

std::span<const CommandSpec> commandTable();
// The row of a command's name; null when there is none.
const CommandSpec* commandNamed(std::string_view name);

}  // namespace marrowen::cli
