#pragma once
// The preset library from a terminal: `preset list`, `preset diff A B` (A or B may be
// `pedal`) and `match FILE`, which watches the pedal's own knobs until they match.
#include <optional>
#include <string>

#include "cli/command_run.h"

namespace marrowen::cli {

// Checks the arguments of `preset list`, `preset diff` and `match`, reading the files
// named; empty when they are fine or the command is another one.
std::string checkLibraryArguments(const Invocation& invocation, Prepared& prepared);

// `preset list` and a `preset diff` of two files, which need no pedal; none for a command
// that does.
std::optional<int> runWithoutPedal(const Invocation& invocation, const Prepared& prepared, Terminal& terminal);

// `preset diff` with `pedal` on one side.
int runPresetDiff(CommandRun& run);
// The row of `match`.
std::string checkMatch(const Invocation& invocation, const Catalogue& catalogue, Prepared& prepared);
int runMatch(CommandRun& run);

// Reads of `match` start this far apart: a few a second, never more.
inline constexpr int kMatchReadPeriodMs = 300;

}  // namespace marrowen::cli
