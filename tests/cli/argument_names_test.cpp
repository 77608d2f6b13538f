// The names and values the program's arguments take.
#include <gtest/gtest.h>

#include <set>

#include "cli/argument_names.h"
#include "cli/command_line.h"
#include "cli/command_table.h"

namespace marrowen::cli {
namespace {

TEST(ArgumentNamesTest, SlugsIgnoreCaseAndSeparators) {
  // The cases expect lowercase output with ends trimmed and each run of spaces, underscores and
  // hyphens turned into one hyphen; parentheses and '#' stay.
  const std::pair<const char*, const char*> cases[] = {
      {"Input Level", "input-level"}, {"INPUT_LEVEL", "input-level"}, {"  input -_ level ", "input-level"},
      {"-1 Oct", "1-oct"},            {"Drop D (DADGBE)", "drop-d-(dadgbe)"}, {"A#2", "a#2"},
  };
  for (const auto& [given, slug] : cases) EXPECT_EQ(slugOf(given), slug) << given;
}

TEST(ArgumentNamesTest, SettableParameters) {
  struct Case {
    const char* given;
    std::optional<ParameterIndex> parameter;
    bool known;
  };
  // known separates a name the panel shows but cannot set, such as Dry, from one it does not know,
  // such as volume or the empty string.
  const Case cases[] = {
      {"Input Level", ParameterIndex::InputLevel, true},
      {"wave_clip", ParameterIndex::WaveClip, true},
      {"pitch", ParameterIndex::HarmonicPitch, true},
      {"1st Harmonic Pitch", ParameterIndex::HarmonicPitch, true},
      {"dominant notes cut", ParameterIndex::DominantNoteCut, true},
      {"High-Notes-Cut", ParameterIndex::HighNotesCut, true},
      {"Dry", std::nullopt, true},  // shown on the panel, not set from it
      {"1st Harmonic", std::nullopt, true},
      {"volume", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Starting known at the opposite of the expected value proves settableParameter sets it in
    // every case.
    bool known = !c.known;
    const auto p = settableParameter(c.given, &known);
    // Only the index is compared, wrapped so that a missing result equals nullopt.
    EXPECT_EQ(p ? std::optional(p->parameter) : std::nullopt, c.parameter) << c.given;
    EXPECT_EQ(known, c.known) << c.given;
  }
}

TEST(ArgumentNamesTest, Values) {
  EXPECT_EQ(levelOf("0"), 0);
  EXPECT_EQ(levelOf("1023"), 1023);
  // levelOf takes plain decimals 0 to 1023: no sign, fraction, hex or trailing letters.
  for (const char* bad : {"1024", "-1", "+5", "5.0", "", "0x10", "12a"}) EXPECT_FALSE(levelOf(bad)) << bad;
  // Offsets -12 to +12 map to steps 0 to 24 by adding 12, so -3 gives 9; unlike levelOf, a leading
  // + passes.
  EXPECT_EQ(pitchStepOf("-12"), 0);
  EXPECT_EQ(pitchStepOf("0"), 12);
  EXPECT_EQ(pitchStepOf("3"), 15);
  EXPECT_EQ(pitchStepOf("+3"), 15);
  EXPECT_EQ(pitchStepOf("-3"), 9);
  for (const char* bad : {"13", "-13", "up", ""}) EXPECT_FALSE(pitchStepOf(bad)) << bad;
  EXPECT_EQ(switchOf("ON"), true);
  EXPECT_EQ(switchOf("0"), false);
  EXPECT_FALSE(switchOf("maybe"));
  // Variations come back as signed text: -5 and 2 pass, -6 and +4 are refused.
  EXPECT_EQ(pitchVariationOf("2"), "+2");
  EXPECT_EQ(pitchVariationOf("-5"), "-5");
  EXPECT_FALSE(pitchVariationOf("-6"));
  EXPECT_FALSE(pitchVariationOf("+4"));
  // Omni comes back upper-cased and channels as given; 0, 17, a sign or another word are refused.
  EXPECT_EQ(midiItemOf("Omni"), "OMNI");
  EXPECT_EQ(midiItemOf("16"), "16");
  for (const char* bad : {"0", "17", "+3", "all"}) EXPECT_FALSE(midiItemOf(bad)) << bad;
  EXPECT_EQ(changePresetOf("change-preset"), true);
  // Matched by slug, so spacing and case don't matter; BYPASS gives false, while mute gives
  // nothing.
  EXPECT_EQ(changePresetOf("Change Preset"), true);
  EXPECT_EQ(changePresetOf("BYPASS"), false);
  EXPECT_FALSE(changePresetOf("mute"));
  EXPECT_EQ(noteOf("a#2"), 13);
  EXPECT_FALSE(noteOf("H2"));
}

TEST(ArgumentNamesTest, SlotsItemsAndTunings) {
  // Slots take a digit, a Roman numeral, a control prefix or the footswitch's name; 5 is beyond
  // them.
  EXPECT_EQ(slotOf("1"), ControlSlot::One);
  EXPECT_EQ(slotOf("IV"), ControlSlot::Four);
  EXPECT_EQ(slotOf("control iii"), ControlSlot::Three);
  EXPECT_EQ(slotOf("Remote Footswitch"), ControlSlot::Remote);
  EXPECT_FALSE(slotOf("5"));
  // Item numbers depend on the slot: pitch is 2 in slot Two and high notes cut is 2 in slot Three,
  // where input-level is not offered.
  EXPECT_EQ(slotItemOf(ControlSlot::One, "none"), 0);
  EXPECT_EQ(slotItemOf(ControlSlot::Two, "pitch"), 2);
  EXPECT_EQ(slotItemOf(ControlSlot::Three, "high notes cut"), 2);
  EXPECT_FALSE(slotItemOf(ControlSlot::Three, "input-level"));
  EXPECT_EQ(slotItemOf(ControlSlot::Remote, "preset"), 2);
  // Tunings take 0 to 7 or a name in any case; drop alone is refused.
  EXPECT_EQ(tuningOf("none"), 0);
  EXPECT_EQ(tuningOf("7"), 7);
  EXPECT_EQ(tuningOf("drop-d"), 2);
  EXPECT_EQ(tuningOf("Open D (DADF#AD)"), 4);
  EXPECT_EQ(tuningOf("open a"), 6);
  for (const char* bad : {"8", "-1", "+2", "drop"}) EXPECT_FALSE(tuningOf(bad)) << bad;
}

TEST(CommandLineTest, ParsesCommandsAndRefusesBadUsage) {
  struct Case {
    QStringList arguments;
    int code;         // kExitOk with an invocation, or the exit code of the help or error
    bool invocation;
  };
  // -3 after pitch and -6 after --boost are taken as values; --port may repeat for flash but not
  // for midi, nor join --all; --timeout 0 and --timeout soon are refused.
  const Case cases[] = {
      {{}, kExitOk, false},                                      // help
      {{"--help"}, kExitOk, false},
      {{"set", "--help"}, kExitOk, false},
      {{"set", "pitch", "-3"}, kExitOk, true},
      {{"--port", "/dev/ttyUSB0", "state", "--json"}, kExitOk, true},
      {{"coeff", "A2", "--boost", "-6", "--q=1.41"}, kExitOk, true},
      {{"flash", "6", "--port", "A", "--port", "B"}, kExitOk, true},
      {{"--timeout", "0.5", "midi", "1"}, kExitOk, true},
      {{"bogus"}, kExitUsage, false},
      {{"--demo"}, kExitUsage, false},
      {{"state", "extra"}, kExitUsage, false},
      {{"set", "pitch"}, kExitUsage, false},
      {{"state", "--json", "--yes"}, kExitUsage, false},          // --yes belongs to commands that ask
      {{"midi", "1", "--port", "A", "--port", "B"}, kExitUsage, false},
      {{"flash", "6", "--all", "--port", "A"}, kExitUsage, false},
      {{"midi", "1", "--timeout", "0"}, kExitUsage, false},
      {{"midi", "1", "--timeout", "soon"}, kExitUsage, false},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.invocation.has_value(), c.invocation) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.exitCode, c.code) << c.arguments.join(' ').toStdString();
  }
  // The negative step stays a positional argument, not an option.
  const ParsedCommandLine negative = parseCommandLine({"set", "pitch", "-3"});
  EXPECT_EQ(negative.invocation->arguments, (QStringList{"pitch", "-3"}));
  const ParsedCommandLine boost = parseCommandLine({"coeff", "A2", "--boost", "-6"});
  EXPECT_EQ(boost.invocation->boost, "-6");
  const ParsedCommandLine ports = parseCommandLine({"flash", "6", "--port", "A", "--port", "B"});
  EXPECT_EQ(ports.invocation->ports, (QStringList{"A", "B"}));
}

}  // namespace
}  // namespace marrowen::cli

namespace marrowen::cli {
namespace {

// Parsing, the help texts and the run walk one table: every row is reachable by its
// name, has its own help and a run, and no two rows share a name.
TEST(CommandTable, EveryRowIsParsedHelpedAndRun) {
  // The general help lists each command at the start of an indented line, which the find below
  // relies on.
  const std::string general = parseCommandLine({"--help"}).text;
  std::set<std::string> names;
  for (const CommandSpec& row : commandTable()) {
    SCOPED_TRACE(row.name);
    // insert reports false for a name already seen, catching duplicate rows.
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_NE(row.run, nullptr);
    EXPECT_NE(general.find(std::string("\n  ") + row.name), std::string::npos);
    const ParsedCommandLine help = parseCommandLine({QString::fromLatin1(row.name), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, kExitOk);
    // rfind from position 0 tests that the help text begins with the usage line.
    EXPECT_EQ(help.text.rfind(std::string("Usage: marrowen [common options] ") + row.name, 0), 0u) << help.text;
    // commandNamed must return the row itself, not a copy, so addresses are compared.
    EXPECT_EQ(commandNamed(row.name), &row);
  }
  EXPECT_EQ(commandNamed("bogus"), nullptr);
}

}  // namespace
}  // namespace marrowen::cli
