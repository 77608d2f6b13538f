#pragma once
// The terminal program's command line: the options, the help texts and the parse of one
// invocation (QCommandLineParser underneath). The commands are the rows of the command
// table.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace marrowen::cli {

struct CommandSpec;

// The options single commands take, as bits of a command's row.
enum CommandOption : unsigned {
  kJson = 1u << 0, kShort = 1u << 1, kLong = 1u << 2, kPitch = 1u << 3, kStart = 1u << 4, kEnd = 1u << 5,
  kI2c = 1u << 6, kQ = 1u << 7, kBoost = 1u << 8, kYes = 1u << 9, kAll = 1u << 10,
};

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the pedal refused, failed or did not answer
inline constexpr int kExitUsage = 2;

struct Invocation {
  const CommandSpec* command = nullptr;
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

}  // namespace marrowen::cli
