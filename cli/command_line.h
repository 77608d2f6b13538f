#pragma once
// The terminal program's command line: its commands, their options, the help texts and
// the parse of one invocation (QCommandLineParser underneath).
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace marrowen::cli {

enum class Command {
  List, State, Set, Assign, Footswitch, Tuning, Midi, Store, Upload, UploadTuningData,
  Preset, Flash, Eeprom, Raw, Coeff, TuningData, Match,
};

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the pedal refused, failed or did not answer
inline constexpr int kExitUsage = 2;

struct Invocation {
  Command command = Command::List;
  QStringList arguments;  // the command's own positional arguments
  // Common options.
  QStringList ports;
  bool all = false;
  bool demo = false;
  bool log = false;
  std::optional<int> timeoutMs;
  bool yes = false;
  // Options of single commands; empty when not given.
  bool json = false;
  QString shortPress, longPress;  // footswitch
  QString pitch;                  // tuning
  QString start, end, i2c;        // eeprom
  QString q, boost;               // coeff
};

struct ParsedCommandLine {
  std::optional<Invocation> invocation;  // none: print `text` and end with `exitCode`
  int exitCode = kExitOk;
  std::string text;       // the help (standard output) or the usage error (standard error)
  bool isError = false;
};

// `arguments` without the program's name.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

// True for the commands that talk to a pedal.
bool needsPedal(Command command);
std::string commandName(Command command);

}  // namespace marrowen::cli
