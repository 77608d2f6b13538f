#pragma once
// The terminal program `marrowen` as a function of its arguments and surroundings, so
// that tests run it in-process against emulated pedals.
#include <QStringList>
#include <istream>
#include <ostream>

namespace marrowen::cli {

class PedalAccess;

struct CliContext {
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal = false;
  // Where questions are answered when --yes is not given; none: they stay unanswered.
  std::istream* in = nullptr;
  bool inIsTerminal = false;
  // How pedals are reached; null: the serial ports, or the demo pedal with --demo.
  PedalAccess* access = nullptr;
};

// Runs one command line (without the program's name); returns the exit code.
int runCli(const QStringList& arguments, CliContext& context);

}  // namespace marrowen::cli
