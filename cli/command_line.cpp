/*
 * Turns the program's arguments into an Invocation, or into a text to print with an exit code.
 * Parsing runs twice. A Parser holding every command's options finds the command name and handles
 * --version and a bare --help. A Parser built from that command's row then parses again, so
 * options the command does not take are rejected. Negative numbers standing alone are masked
 * before each parse and unmasked when arguments and values are read back. The help texts come from
 * the command table and the option table below.
 */
#include "cli/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <array>

#include "build_version.h"
#include "cli/argument_names.h"
#include "cli/command_table.h"

namespace marrowen::cli {

namespace {

// The `bit` is matched against a command row's option mask to decide whether this option is parsed
// and listed in that command's help.
struct OptionSpec {
  CommandOption bit;
  const char* name;
  const char* valueName;  // null for a flag
  const char* help;
};

// Options appear under a command's help in this order. The --report help carries its own newline
// and indent so its second line starts in the 22-column help column of commandHelp.
constexpr std::array<OptionSpec, 13> kCommandOptions = {{
    {kJson, "json", nullptr, "Print the state as JSON."},
    {kShort, "short", "ACTION", "What a short press does: bypass or change-preset."},
    {kLong, "long", "ACTION", "What a long press does: bypass or change-preset."},
    {kPitch, "pitch", "SEMITONES", "Pitch variation, -5 to +3 (default 0)."},
    {kStart, "start", "N", "First EEPROM address (default 0)."},
    {kEnd, "end", "N", "Last EEPROM address (default 16383)."},
    {kI2c, "i2c", "50|51", "I2C address of the EEPROM to read (default 50)."},
    {kQ, "q", "Q", "Quality factor of the section (default 11)."},
    {kBoost, "boost", "DB", "Gain at the note in dB; negative values cut (default -6)."},
    {kYes, "yes", nullptr, "Answer Yes to the question the command asks before it changes the pedal."},
    {kAll, "all", nullptr, "Every attached bridge, one worker each."},
    {kNoVerify, "no-verify", nullptr, "Restart without reading the written firmware back to check it."},
    {kReport, "report", "FILE", "Append one CSV line per pedal to FILE (serial, time, firmware before and\n"
                                "                      after, bytes, seconds, check, outcome)."},
}};

const char* const kCommonOptionsHelp =
    "Common options:\n"
    "  --port SERIAL|PATH  the bridge to use, by serial number or serial port path (default: the\n"
    "                      only one attached); flash takes several\n"
    "  --demo              use an emulated pedal instead of a real one; each call starts a\n"
    "                      fresh one, so nothing stored carries over to the next call\n"
    "  --log               print the editor's debug log lines on standard error\n"
    "  --timeout SECONDS   how long to wait for the pedal to start answering (default 2, the\n"
    "                      bootloader 3, an algorithm upload 20); a longer one also gives\n"
    "                      each bootloader step of a flash that long (default 1)\n"
    "  --yes               answer Yes to the command's questions (taken by every command)\n"
    "  --version           the program's version\n"
    "  -h, --help          this help; COMMAND --help for one command\n";

const char* const kExitHelp =
    "Exit codes: 0 success, 1 the pedal refused, failed or did not answer, 2 usage error,\n"
    "130 Ctrl+C stopped a flash.\n";

// An empty synopsis adds nothing, so the line for tuning-data ends right after the name, with no
// trailing space.
std::string usageLine(const CommandSpec& entry) {
  std::string line = std::string("Usage: marrowen [common options] ") + entry.name;
  if (*entry.synopsis) line += std::string(" ") + entry.synopsis;
  return line + "\n";
}

// Walks the rows in table order: name and synopsis on one line, the summary indented six spaces
// below, then the common options and exit codes.
std::string generalHelp() {
  std::string text =
      "Usage: marrowen [common options] COMMAND [ARGUMENTS]\n"
      "Every command of the Marrowen MK3 editor from a terminal.\n\nCommands:\n";
  for (const CommandSpec& entry : commandTable()) {
    std::string head = std::string("  ") + entry.name;
    if (*entry.synopsis) head += std::string(" ") + entry.synopsis;
    text += head + "\n      " + entry.summary + "\n";
  }
  text += std::string("\n") + kCommonOptionsHelp +
          "\nNames are taken as the editor shows them, without regard to case, or as slugs: \"Input Level\",\n"
          "input-level and INPUT_LEVEL are one name. Questions the editor asks are answered with --yes\n"
          "(on a terminal the program asks instead).\n" +
          kExitHelp;
  return text;
}

// The Options heading appears only when the row takes at least one option of kCommandOptions;
// --yes is listed only where the row's mask holds kYes, although Parser accepts it everywhere.
std::string commandHelp(const CommandSpec& entry) {
  std::string text = usageLine(entry) + entry.details + "\n";
  bool first = true;
  for (const OptionSpec& o : kCommandOptions) {
    if (!(entry.options & o.bit)) continue;
    if (first) text += "\nOptions:\n";
    first = false;
    std::string head = std::string("  --") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
    // Pads to at least 22 columns with at least one space, e.g. "  --json" (8 characters) gets 14
    // spaces, so help texts line up.
    head.resize(std::max<std::size_t>(head.size() + 1, 22), ' ');
    text += head + o.help + "\n";
  }
  return text + "\n" + kCommonOptionsHelp + kExitHelp;
}

// Every usage error ends with exit code 2 and points to the command's own help once the command is
// known, to the general help otherwise.
ParsedCommandLine usageError(const std::string& text, const CommandSpec* entry) {
  std::string hint = entry ? std::string("; see marrowen ") + entry->name + " --help" : "; see marrowen --help";
  return {std::nullopt, kExitUsage, text + hint, true};
}

// A negative number standing alone ("set pitch -3") is an argument, not an option: it is
// hidden from the parser behind this mark and restored afterwards.
const QString kNegativeMark = QStringLiteral("\x1fnegative:");

// Marks each argument that is a whole or decimal negative number, such as -3 or -0.5, unless it
// follows an option taking a value: in "set pitch -3" the -3 is marked, in "--pitch -3" it is not.
// Forms like -.5 or -1e3 do not match and still reach the parser as options.
QStringList hideNegativeNumbers(const QStringList& arguments, const QStringList& valueOptions) {
  static const QRegularExpression negative(QStringLiteral("^-[0-9]+(\\.[0-9]+)?$"));
  QStringList out;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    const bool isValue = i > 0 && valueOptions.contains(arguments[i - 1]);
    out << (!isValue && negative.match(a).hasMatch() ? kNegativeMark + a : a);
  }
  return out;
}

QString restored(QString a) { return a.startsWith(kNegativeMark) ? a.mid(kNegativeMark.size()) : a; }

// Holds one QCommandLineParser with the common options plus those of one option mask;
// commandOptions lets callers ask by CommandOption bit, and valueOptions guides the masking of
// negative numbers.
struct Parser {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("SERIAL|PATH")};
  QCommandLineOption demo{QStringLiteral("demo")};
  QCommandLineOption log{QStringLiteral("log")};
  QCommandLineOption timeout{QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
  QCommandLineOption version{QStringLiteral("version")};
  std::vector<std::pair<CommandOption, QCommandLineOption>> commandOptions;
  QStringList valueOptions;

  // ParseAsOptions keeps options recognised after the command and its arguments, as in "state
  // --json".
  explicit Parser(unsigned options) {
    options |= kYes;  // every command takes --yes, so a script can pass it to all of them
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (QCommandLineOption* o : {&port, &demo, &log, &timeout, &help, &version}) add(*o);
    for (const OptionSpec& entry : kCommandOptions) {
      if (!(options & entry.bit)) continue;
      QCommandLineOption o = entry.valueName ? QCommandLineOption(QString::fromLatin1(entry.name), QString(),
                                                                 QString::fromLatin1(entry.valueName))
                                            : QCommandLineOption(QString::fromLatin1(entry.name));
      add(o);
      commandOptions.emplace_back(entry.bit, o);
    }
  }
  // Records the double- and single-dash spellings of each option that takes a value, so the
  // argument after it is left unmasked.
  void add(const QCommandLineOption& o) {
    parser.addOption(o);
    if (o.valueName().isEmpty()) return;
    for (const QString& name : o.names()) valueOptions << QStringLiteral("--") + name << QStringLiteral("-") + name;
  }
  bool parse(const QStringList& arguments) {
    // QCommandLineParser::parse takes the first element as the program name, hence the prepended
    // "marrowen".
    return parser.parse(QStringList{QStringLiteral("marrowen")} + hideNegativeNumbers(arguments, valueOptions));
  }
  // Returns empty when the option is not set or not in this parser's mask.
  QString value(CommandOption bit) const {
    for (const auto& [b, o] : commandOptions)
      if (b == bit) return parser.isSet(o) ? restored(parser.value(o)) : QString();
    return {};
  }
  bool isSet(CommandOption bit) const {
    for (const auto& [b, o] : commandOptions)
      if (b == bit) return parser.isSet(o);
    return false;
  }
};

// With every option known, the first pass consumes option values, so the 10 in "--start 10 eeprom
// read" is not taken for the command name.
unsigned allOptions() {
  unsigned all = 0;
  for (const OptionSpec& o : kCommandOptions) all |= o.bit;
  return all;
}

}  // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
  // First pass with every option of every command, to find the command.
  Parser first(allOptions());
  // The result is not checked: option errors are reported only by the second parse, which knows
  // the command.
  first.parse(arguments);
  const QStringList positional = first.parser.positionalArguments();
  // --version wins over anything else on the line, even an unknown command.
  if (first.parser.isSet(first.version))
    return {std::nullopt, kExitOk, std::string("marrowen ") + kEditorFileVersion + "\n", false};
  // No arguments or a lone --help give the general help with exit 0; options without a command,
  // such as just --demo, are a usage error.
  if (positional.isEmpty()) {
    if (first.parser.isSet(first.help) || arguments.isEmpty()) return {std::nullopt, kExitOk, generalHelp(), false};
    return usageError("No command given", nullptr);
  }
  const CommandSpec* entry = commandNamed(positional.first().toStdString());
  // A masked negative number in the command's place finds no command and is shown unmasked in the
  // error.
  if (!entry) return usageError("Unknown command \"" + restored(positional.first()).toStdString() + "\"", nullptr);

  Parser parser(entry->options);
  if (!parser.parse(arguments)) {
    std::string error = parser.parser.errorText().toStdString();
    while (!error.empty() && error.back() == '.') error.pop_back();
    return usageError(error, entry);
  }
  if (parser.parser.isSet(parser.help)) return {std::nullopt, kExitOk, commandHelp(*entry), false};

  Invocation inv;
  inv.command = entry;
  for (const QString& a : parser.parser.positionalArguments().mid(1)) inv.arguments << restored(a);
  const int count = static_cast<int>(inv.arguments.size());
  // A negative maxArguments means no upper limit; set with one argument fails because its row asks
  // for exactly two.
  if (count < entry->minArguments || (entry->maxArguments >= 0 && count > entry->maxArguments))
    return usageError(std::string("Wrong number of arguments for ") + entry->name + "; usage: marrowen " + entry->name +
                          (*entry->synopsis ? std::string(" ") + entry->synopsis : ""),
                      entry);

  inv.ports = parser.parser.values(parser.port);
  inv.demo = parser.parser.isSet(parser.demo);
  inv.log = parser.parser.isSet(parser.log);
  if (parser.parser.isSet(parser.timeout)) {
    bool ok = false;
    const double seconds = restored(parser.parser.value(parser.timeout)).toDouble(&ok);
    // The negated comparison also turns away NaN. Seconds are rounded to whole milliseconds:
    // 1.2345 becomes 1235.
    if (!ok || !(seconds > 0) || seconds > 600)
      return usageError("--timeout takes a number of seconds above 0 and at most 600", entry);
    inv.timeoutMs = static_cast<int>(seconds * 1000 + 0.5);
  }
  inv.all = parser.isSet(kAll);
  inv.yes = parser.isSet(kYes);
  inv.json = parser.isSet(kJson);
  inv.shortPress = parser.value(kShort);
  inv.longPress = parser.value(kLong);
  inv.pitch = parser.value(kPitch);
  inv.start = parser.value(kStart);
  inv.end = parser.value(kEnd);
  inv.i2c = parser.value(kI2c);
  inv.q = parser.value(kQ);
  inv.boost = parser.value(kBoost);
  inv.noVerify = parser.isSet(kNoVerify);
  inv.report = parser.value(kReport);

  // Several --port options pass only for Reach::Pedals commands, and --all excludes any --port.
  if (inv.ports.size() > 1 && entry->reach != Reach::Pedals)
    return usageError("Only flash and verify talk to several pedals; give one --port", entry);
  if (inv.all && !inv.ports.isEmpty()) return usageError("Give either --all or --port, not both", entry);
  return {std::move(inv), kExitOk, {}, false};
}

}  // namespace marrowen::cli
