/*
 * Holds the fixed list of commands the program knows, one CommandSpec row each, with lookups over
 * it. After the name, synopsis, one-line summary and detailed help that command_line.cpp prints,
 * each row gives the option bits the command takes, its least and most positional arguments (-1
 * for no upper limit), what it reaches (bridges, one pedal, several pedals or nothing), the
 * function that checks its arguments or null, and the function that runs it. parseCommandLine
 * enforces the argument counts and accepts several --port options only for rows that reach several
 * pedals.
 */
#include "cli/command_table.h"

#include <array>

#include "cli/command_run.h"
#include "cli/preset_library_commands.h"

namespace marrowen::cli {

namespace {

// Some rows share functions or differ only in their limits. verify uses checkFlash like flash but
// offers no --no-verify, since it writes nothing. preset takes 1 to 3 arguments, covering "list"
// alone up to "diff A B". assign has no upper limit, taking one SLOT ITEM pair after another,
// while set and raw take exactly two. coeff and tuning-data reach nothing and so need no pedal,
// and list reaches only the bridges. The defaults named in eeprom's help match the texts of
// --start and --end in command_line.cpp.
constexpr std::array<CommandSpec, 19> kCommands = {{
    {"list", "", "the attached bridges: serial number, description, port",
     "Lists the attached USB bridges (FTDI, vendor 0x0403) and the ports named in MARROWEN_SERIAL_PORTS.", 0, 0,
     0, Reach::Bridges, nullptr, runList},
    {"state", "[--json]",
     "the pedal's state: versions, effect, footswitch, assignments, tuning, parameters",
     "Reads the pedal's state (Request) and prints it as a table, or as JSON with --json.\n"
     "Only the state request is sent: a read never changes the pedal.",
     kJson, 0, 0, Reach::OnePedal, nullptr, runState},
    {"set", "NAME VALUE", "change one parameter live",
     "Reads the pedal's state, then changes one parameter live, as its control on the panel does.\n"
     "NAME and VALUE:\n"
     "  \"Input Level\", \"Wave Clip\"         a level, 0 to 1023\n"
     "  \"1st Harmonic Pitch\" (or pitch)   a pitch step, -12 to +12\n"
     "  \"Dominant Note Cut\", \"High Notes Cut\"   on or off (on needs a tuning)\n"
     "The other parameters are set on the pedal itself or by a preset.",
     0, 2, 2, Reach::OnePedal, checkSet, runSet},
    {"assign", "SLOT ITEM [SLOT ITEM]... [--yes]", "assign parameters to the pedal's controls",
     "Reads the pedal's state, changes the named control slots and uploads the assignments (Upload\n"
     "Assignments?). Slots not named keep what the pedal reports.\n"
     "SLOT: 1, 2, 3, 4 (or I to IV, \"Control III\") and remote (\"Remote Footswitch\").\n"
     "ITEM for 1 and 2: none, \"Input Level\", \"1st Harmonic Pitch\" (or pitch), \"Wave Clip\";\n"
     "     for 3 and 4: none, \"Dominant Note Cut\", \"High Notes Cut\" (they need a tuning);\n"
     "     for remote:  none, bypass, preset.",
     kYes, 2, -1, Reach::OnePedal, checkAssign, runAssign},
    {"footswitch", "[--short ACTION] [--long ACTION]", "set what the footswitch presses do",
     "Sets the footswitch behaviour. ACTION is bypass or change-preset; a press not named keeps\n"
     "what the pedal reports.",
     kShort | kLong, 0, 0, Reach::OnePedal, checkFootswitch, runFootswitch},
    {"tuning", "TUNING [--pitch SEMITONES] [--yes]", "set the instrument's tuning",
     "Sets the tuning (Set new tuning?). TUNING is its number 0 to 7, its name as the editor shows\n"
     "it (\"Drop D (DADGBE)\") or the part before the brackets: none, standard, drop-d, dadgad,\n"
     "open-d, blues-g, open-a, baritone.",
     kPitch | kYes, 1, 1, Reach::OnePedal, checkTuning, runTuning},
    {"midi", "CHANNEL", "set the MIDI channel", "Sets the MIDI channel: omni or 1 to 16.", 0, 1, 1, Reach::OnePedal, checkMidi, runMidi},
    {"store", "[--yes]", "store the current settings on the pedal",
     "Reads the pedal's state and stores its settings permanently (Save Parameters to pedal?).", kYes, 0, 0, Reach::OnePedal, nullptr, runStore},
    {"upload", "[EFFECT] [--yes]", "upload an effect's algorithm",
     "Uploads the algorithm of EFFECT (default: the first carried effect, \"Marrowen MK3 0008\")\n"
     "(Upload the selected algorithm?) and prints the pedal's answer.",
     kYes, 0, 1, Reach::OnePedal, checkUpload, runUpload},
    {"upload-tuning-data", "[--yes]", "upload the tuning filter data",
     "Uploads the tuning filter data the program carries (Upload Tuning Data?).", kYes, 0, 0, Reach::OnePedal, nullptr, runUploadTuningData},
    {"preset", "save|load FILE | list [FOLDER] | diff A B", "save, load, list or compare presets",
     "preset save FILE: reads the pedal's state and writes its fifteen values to FILE in the\n"
     "editor's preset format (FILE is written as named, through a temporary file).\n"
     "preset load FILE: reads the pedal's state, then sends the values of FILE whose controls\n"
     "change, as the editor's Load Preset does.\n"
     "preset list [FOLDER]: the presets in the editor's preset folders (or in FOLDER) with their\n"
     "date and main values. No pedal needed.\n"
     "preset diff A B: the fifteen values of two presets side by side, differences marked with *.\n"
     "A or B may be the word pedal: the pedal's current settings (only read, never changed).",
     0, 1, 3, Reach::OnePedal, checkPreset, runPreset},
    {"flash", "Firmware_5|Firmware_6 [--port P]... [--all] [--no-verify] [--report FILE]", "re-flash the pedal's firmware",
     "Writes a carried firmware image through the pedal's bootloader, reads it back to check it and\n"
     "restarts the pedal. The pedal must be in upgrade mode. When the check finds a difference the\n"
     "pedal is not restarted and waits in its bootloader. Several --port options, or --all, flash\n"
     "several pedals at once, one worker per bridge, with one summary line per pedal. Ctrl+C stops\n"
     "between two steps (exit 130).",
     kAll | kNoVerify | kReport, 1, 1, Reach::Pedals, checkFlash, runFlash},
    {"verify", "Firmware_5|Firmware_6 [--port P]... [--all] [--report FILE]",
     "check that a pedal in its bootloader holds a firmware",
     "Reads the flash of a pedal in upgrade mode back and compares it with a carried firmware image\n"
     "and its record; exit 1 when they differ. Nothing is written and the pedal is not restarted.",
     kAll | kReport, 1, 1, Reach::Pedals, checkFlash, runVerify},
    {"restart", "[--port P]... [--all] [--report FILE]", "start a pedal that waits in its bootloader",
     "Reads which firmware the flash of a pedal in its bootloader holds, checks it against the\n"
     "carried image and starts it (Go). A flash without a known firmware is not started.",
     kAll | kReport, 0, 0, Reach::Pedals, nullptr, runRestart},
    {"eeprom", "read|erase [--start N] [--end N] [--i2c 50|51] [--yes]", "read or erase the EEPROM",
     "eeprom read prints the range (addresses N in decimal) as a hex dump: 16 addresses a row, the\n"
     "row's address in hex, its bytes and their text (a dot for a byte that is no printable character).\n"
     "eeprom erase asks first, as the console does (Erase the pedal's EEPROM from address N to M?), and\n"
     "sends nothing unless the answer is Yes.",
     kStart | kEnd | kI2c | kYes, 1, 1, Reach::OnePedal, checkEeprom, runEeprom},
    {"raw", "ADDR DATA", "send one raw parameter write",
     "Sends 01 + ADDR (4 hex digits) + DATA (8 hex digits), as the console's Send does. Write both\n"
     "with their leading zeros and without 0x, for example: marrowen raw 0012 00400000", 0, 2, 2, Reach::OnePedal, checkRaw, runRaw},
    {"coeff", "NOTE [--q Q] [--boost DB]", "filter coefficients for a note",
     "Prints the peaking section centred on NOTE (A1 to G#5) as a table: each coefficient's index and\n"
     "name, its 32-bit fixed-point word (23 fractional bits) in hex and as a signed decimal number, and\n"
     "the value it stands for. No pedal needed.",
     kQ | kBoost, 1, 1, Reach::None, nullptr, runCoeff},
    {"tuning-data", "", "print the tuning filter data",
     "Prints the tuning filter data the program carries as hex text. No pedal needed.", 0, 0, 0, Reach::None, nullptr, runTuningData},
    {"match", "FILE", "match the pedal's own knobs and switches to a preset",
     "Reads the pedal's state a few times a second (only the state request is sent) and prints,\n"
     "for each of its own knobs and switches, the preset's setting as a clock position and which\n"
     "way to turn or flip it, again whenever something changes, until all match (exit 0), the\n"
     "pedal stops answering (exit 1) or Ctrl+C.",
     0, 1, 1, Reach::OnePedal, checkMatch, runMatch},
}};

}  // namespace

// Returns the rows in table order as a view of the static array, valid for the whole run;
// generalHelp lists the commands in this order.
std::span<const CommandSpec> commandTable() { return kCommands; }

// Finds a command by exact, case-sensitive name with a linear search over all 19 rows, so "State"
// or an abbreviation like "st" finds nothing. The returned pointer refers into the static table
// and stays valid for the whole run.
const CommandSpec* commandNamed(std::string_view name) {
  for (const CommandSpec& entry : kCommands)
    if (name == entry.name) return &entry;
  // A null result makes parseCommandLine report an unknown command as a usage error.
  return nullptr;
}

}  // namespace marrowen::cli
