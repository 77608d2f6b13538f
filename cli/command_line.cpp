#include "cli/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <array>

#include "cli/argument_names.h"

namespace marrowen::cli {

namespace {

enum Option : unsigned {
  kJson = 1u << 0, kShort = 1u << 1, kLong = 1u << 2, kPitch = 1u << 3, kStart = 1u << 4, kEnd = 1u << 5,
  kI2c = 1u << 6, kQ = 1u << 7, kBoost = 1u << 8, kYes = 1u << 9, kAll = 1u << 10,
};

struct OptionSpec {
  Option bit;
  const char* name;
  const char* valueName;  // null for a flag
  const char* help;
};

constexpr std::array<OptionSpec, 11> kCommandOptions = {{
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
    {kAll, "all", nullptr, "Flash every attached bridge, one worker each."},
}};

struct CommandSpec {
  Command command;
  const char* name;
  const char* synopsis;   // after the name
  const char* summary;    // one line for the command list
  const char* details;    // the command's own help, after its usage line
  unsigned options;
  int minArguments;
  int maxArguments;       // -1: no limit
};

constexpr std::array<CommandSpec, 17> kCommands = {{
    {Command::List, "list", "", "the attached bridges: serial number, description, port",
     "Lists the attached USB bridges (FTDI, vendor 0x0403) and the ports named in MARROWEN_SERIAL_PORTS.", 0, 0,
     0},
    {Command::State, "state", "[--json]",
     "the pedal's state: versions, effect, footswitch, assignments, tuning, parameters",
     "Reads the pedal's state (Request) and prints it as a table, or as JSON with --json.\n"
     "Only the state request is sent: a read never changes the pedal.",
     kJson, 0, 0},
    {Command::Set, "set", "NAME VALUE", "change one parameter live",
     "Reads the pedal's state, then changes one parameter live, as its control on the panel does.\n"
     "NAME and VALUE:\n"
     "  \"Input Level\", \"Wave Clip\"         a level, 0 to 1023\n"
     "  \"1st Harmonic Pitch\" (or pitch)   a pitch step, -12 to +12\n"
     "  \"Dominant Note Cut\", \"High Notes Cut\"   on or off (on needs a tuning)\n"
     "The other parameters are set on the pedal itself or by a preset.",
     0, 2, 2},
    {Command::Assign, "assign", "SLOT ITEM [SLOT ITEM]... [--yes]", "assign parameters to the pedal's controls",
     "Reads the pedal's state, changes the named control slots and uploads the assignments (Upload\n"
     "Assignments?). Slots not named keep what the pedal reports.\n"
     "SLOT: 1, 2, 3, 4 (or I to IV, \"Control III\") and remote (\"Remote Footswitch\").\n"
     "ITEM for 1 and 2: none, \"Input Level\", \"1st Harmonic Pitch\" (or pitch), \"Wave Clip\";\n"
     "     for 3 and 4: none, \"Dominant Note Cut\", \"High Notes Cut\" (they need a tuning);\n"
     "     for remote:  none, bypass, preset.",
     kYes, 2, -1},
    {Command::Footswitch, "footswitch", "[--short ACTION] [--long ACTION]", "set what the footswitch presses do",
     "Sets the footswitch behaviour. ACTION is bypass or change-preset; a press not named keeps\n"
     "what the pedal reports.",
     kShort | kLong, 0, 0},
    {Command::Tuning, "tuning", "TUNING [--pitch SEMITONES] [--yes]", "set the instrument's tuning",
     "Sets the tuning (Set new tuning?). TUNING is its number 0 to 7, its name as the editor shows\n"
     "it (\"Drop D (DADGBE)\") or the part before the brackets: none, standard, drop-d, dadgad,\n"
     "open-d, blues-g, open-a, baritone.",
     kPitch | kYes, 1, 1},
    {Command::Midi, "midi", "CHANNEL", "set the MIDI channel", "Sets the MIDI channel: omni or 1 to 16.", 0, 1, 1},
    {Command::Store, "store", "[--yes]", "store the current settings on the pedal",
     "Reads the pedal's state and stores its settings permanently (Save Parameters to pedal?).", kYes, 0, 0},
    {Command::Upload, "upload", "[EFFECT] [--yes]", "upload an effect's algorithm",
     "Uploads the algorithm of EFFECT (default: the first carried effect, \"Marrowen MK3 0008\")\n"
     "(Upload the selected algorithm?) and prints the pedal's answer.",
     kYes, 0, 1},
    {Command::UploadTuningData, "upload-tuning-data", "[--yes]", "upload the tuning filter data",
     "Uploads the tuning filter data the program carries (Upload Tuning Data?).", kYes, 0, 0},
    {Command::Preset, "preset", "save|load FILE | list [FOLDER] | diff A B",
     "save, load, list or compare presets",
     "preset save FILE: reads the pedal's state and writes its fifteen values to FILE in the\n"
     "editor's preset format (FILE is written as named, through a temporary file).\n"
     "preset load FILE: reads the pedal's state, then sends the values of FILE whose controls\n"
     "change, as the editor's Load Preset does.\n"
     "preset list [FOLDER]: the presets in the editor's preset folders (or in FOLDER) with their\n"
     "date and main values. No pedal needed.\n"
     "preset diff A B: the fifteen values of two presets side by side, differences marked with *.\n"
     "A or B may be the word pedal: the pedal's current settings (only read, never changed).",
     0, 1, 3},
    {Command::Flash, "flash", "Firmware_5|Firmware_6 [--port P]... [--all]", "re-flash the pedal's firmware",
     "Writes a carried firmware image through the pedal's bootloader and restarts the pedal. The pedal\n"
     "must be in upgrade mode. Several --port options, or --all, flash several pedals at once, one\n"
     "worker per bridge, with one summary line per pedal.",
     kAll, 1, 1},
    {Command::Eeprom, "eeprom", "read|erase [--start N] [--end N] [--i2c 50|51]", "read or erase the EEPROM",
     "eeprom read prints one line per address (\"address:    HH\"); eeprom erase erases the range.", kStart | kEnd | kI2c,
     1, 1},
    {Command::Raw, "raw", "ADDR DATA", "send one raw parameter write",
     "Sends 01 + ADDR (4 hex digits) + DATA (8 hex digits), as the console's Send does.", 0, 2, 2},
    {Command::Coeff, "coeff", "NOTE [--q Q] [--boost DB]", "filter coefficients for a note",
     "Prints the peaking section centred on NOTE (A1 to G#5) in the pedal's fixed point. No pedal needed.",
     kQ | kBoost, 1, 1},
    {Command::TuningData, "tuning-data", "", "print the tuning filter data",
     "Prints the tuning filter data the program carries as hex text. No pedal needed.", 0, 0, 0},
    {Command::Match, "match", "FILE", "match the pedal's own knobs and switches to a preset",
     "Reads the pedal's state a few times a second (only the state request is sent) and prints,\n"
     "for each of its own knobs and switches, the preset's setting as a clock position and which\n"
     "way to turn or flip it, again whenever something changes, until all match (exit 0), the\n"
     "pedal stops answering (exit 1) or Ctrl+C.",
     0, 1, 1},
}};

const char* const kCommonOptionsHelp =
    "Common options:\n"
    "  --port SERIAL|PATH  the bridge to use, by serial number or serial port path (default: the\n"
    "                      only one attached); flash takes several\n"
    "  --demo              use the emulated pedal instead of a real one\n"
    "  --log               print the editor's debug log lines on standard error\n"
    "  --timeout SECONDS   how long to wait for the pedal to start answering (default 2, the\n"
    "                      bootloader 3, an algorithm upload 20); a longer one also gives\n"
    "                      each bootloader step of a flash that long (default 1)\n"
    "  -h, --help          this help; COMMAND --help for one command\n";

const char* const kExitHelp =
    "Exit codes: 0 success, 1 the pedal refused, failed or did not answer, 2 usage error.\n";

const CommandSpec* specOf(const QString& name) {
  for (const CommandSpec& entry : kCommands)
    if (name == QLatin1String(entry.name)) return &entry;
  return nullptr;
}

std::string usageLine(const CommandSpec& entry) {
  std::string line = std::string("Usage: marrowen [common options] ") + entry.name;
  if (*entry.synopsis) line += std::string(" ") + entry.synopsis;
  return line + "\n";
}

std::string generalHelp() {
  std::string text =
      "Usage: marrowen [common options] COMMAND [ARGUMENTS]\n"
      "Every command of the Marrowen MK3 editor from a terminal.\n\nCommands:\n";
  for (const CommandSpec& entry : kCommands) {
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

std::string commandHelp(const CommandSpec& entry) {
  std::string text = usageLine(entry) + entry.details + "\n";
  bool first = true;
  for (const OptionSpec& o : kCommandOptions) {
    if (!(entry.options & o.bit)) continue;
    if (first) text += "\nOptions:\n";
    first = false;
    std::string head = std::string("  --") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
    head.resize(std::max<std::size_t>(head.size() + 1, 22), ' ');
    text += head + o.help + "\n";
  }
  return text + "\n" + kCommonOptionsHelp + kExitHelp;
}

ParsedCommandLine usageError(const std::string& text, const CommandSpec* entry) {
  std::string hint = entry ? std::string("; see marrowen ") + entry->name + " --help" : "; see marrowen --help";
  return {std::nullopt, kExitUsage, text + hint, true};
}

// A negative number standing alone ("set pitch -3") is an argument, not an option: it is
// hidden from the parser behind this mark and restored afterwards.
const QString kNegativeMark = QStringLiteral("\x1fnegative:");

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

struct Parser {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("SERIAL|PATH")};
  QCommandLineOption demo{QStringLiteral("demo")};
  QCommandLineOption log{QStringLiteral("log")};
  QCommandLineOption timeout{QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
  std::vector<std::pair<Option, QCommandLineOption>> commandOptions;
  QStringList valueOptions;

  explicit Parser(unsigned options) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (QCommandLineOption* o : {&port, &demo, &log, &timeout, &help}) add(*o);
    for (const OptionSpec& entry : kCommandOptions) {
      if (!(options & entry.bit)) continue;
      QCommandLineOption o = entry.valueName ? QCommandLineOption(QString::fromLatin1(entry.name), QString(),
                                                                 QString::fromLatin1(entry.valueName))
                                            : QCommandLineOption(QString::fromLatin1(entry.name));
      add(o);
      commandOptions.emplace_back(entry.bit, o);
    }
  }
  void add(const QCommandLineOption& o) {
    parser.addOption(o);
    if (o.valueName().isEmpty()) return;
    for (const QString& name : o.names()) valueOptions << QStringLiteral("--") + name << QStringLiteral("-") + name;
  }
  bool parse(const QStringList& arguments) {
    return parser.parse(QStringList{QStringLiteral("marrowen")} + hideNegativeNumbers(arguments, valueOptions));
  }
  QString value(Option bit) const {
    for (const auto& [b, o] : commandOptions)
      if (b == bit) return parser.isSet(o) ? restored(parser.value(o)) : QString();
    return {};
  }
  bool isSet(Option bit) const {
    for (const auto& [b, o] : commandOptions)
      if (b == bit) return parser.isSet(o);
    return false;
  }
};

unsigned allOptions() {
  unsigned all = 0;
  for (const OptionSpec& o : kCommandOptions) all |= o.bit;
  return all;
}

}  // namespace

bool needsPedal(Command command) {
  return command != Command::List && command != Command::Coeff && command != Command::TuningData;
}

std::string commandName(Command command) {
  for (const CommandSpec& entry : kCommands)
    if (entry.command == command) return entry.name;
  return {};
}

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
  // First pass with every option of every command, to find the command.
  Parser first(allOptions());
  first.parse(arguments);
  const QStringList positional = first.parser.positionalArguments();
  if (positional.isEmpty()) {
    if (first.parser.isSet(first.help) || arguments.isEmpty()) return {std::nullopt, kExitOk, generalHelp(), false};
    return usageError("No command given", nullptr);
  }
  const CommandSpec* entry = specOf(positional.first());
  if (!entry) return usageError("Unknown command \"" + restored(positional.first()).toStdString() + "\"", nullptr);

  Parser parser(entry->options);
  if (!parser.parse(arguments)) {
    std::string error = parser.parser.errorText().toStdString();
    while (!error.empty() && error.back() == '.') error.pop_back();
    return usageError(error, entry);
  }
  if (parser.parser.isSet(parser.help)) return {std::nullopt, kExitOk, commandHelp(*entry), false};

  Invocation inv;
  inv.command = entry->command;
  for (const QString& a : parser.parser.positionalArguments().mid(1)) inv.arguments << restored(a);
  const int count = static_cast<int>(inv.arguments.size());
  if (count < entry->minArguments || (entry->maxArguments >= 0 && count > entry->maxArguments))
    return usageError(std::string("Wrong number of arguments for ") + entry->name + "; usage: marrowen " + entry->name +
                          (*entry->synopsis ? std::string(" ") + entry->synopsis : ""),
                      entry);
  if (entry->command == Command::Assign && count % 2 != 0)
    return usageError("assign takes pairs of SLOT and ITEM, for example: marrowen assign 1 input-level", entry);

  inv.ports = parser.parser.values(parser.port);
  inv.demo = parser.parser.isSet(parser.demo);
  inv.log = parser.parser.isSet(parser.log);
  if (parser.parser.isSet(parser.timeout)) {
    bool ok = false;
    const double seconds = restored(parser.parser.value(parser.timeout)).toDouble(&ok);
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

  if (inv.ports.size() > 1 && entry->command != Command::Flash)
    return usageError("Only flash talks to several pedals; give one --port", entry);
  if (inv.all && !inv.ports.isEmpty()) return usageError("Give either --all or --port, not both", entry);
  if (entry->command == Command::Footswitch && inv.shortPress.isEmpty() && inv.longPress.isEmpty())
    return usageError("Name at least one press: --short ACTION or --long ACTION (bypass or change-preset)", entry);
  return {std::move(inv), kExitOk, {}, false};
}

}  // namespace marrowen::cli
