// `preset list`, `preset diff` and `match` against an emulated pedal whose own knobs turn.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/command_line.h"
#include "core/preset_file.h"
#include "tests/cli/cli_rig.h"

namespace marrowen::cli::test {
namespace {

// Converts a knob level into a block's raw value by multiplying by 8192, so level(512) is
// 0x00400000, which preset list prints back as 512.
constexpr std::uint32_t level(int n) { return std::uint32_t(n) << 13; }

// Gives each test one emulated pedal on the bridge MK3-TEST and a temporary folder that holds the
// preset files the tests write.
class CliLibraryTest : public ::testing::Test {
 protected:
  pedal::WorkshopPedal pedal{false};
  std::shared_ptr<EmulatedFtDriver> driver = std::make_shared<EmulatedFtDriver>();
  DriverAccess access{driver, "emulated"};
  // The folder and the preset files in it are removed when the fixture is destroyed.
  QTemporaryDir dir;

  void SetUp() override { driver->addDevice(pedal.device, "MK3-TEST"); }
  // Clears the pedal's record first, so received() shows only the bytes this run sent.
  CliOutput run(const QStringList& arguments) {
    pedal.device->clearReceived();
    return runMarrowen(arguments, &access);
  }
  std::string received() const { return hexOf(pedal.device->received()); }
  // Copies the pedal's first 15 block values, which are the values a preset file holds.
  PresetValues pedalValues() const {
    PresetValues values{};
    for (int i = 0; i < 15; ++i) values[std::size_t(i)] = pedal.device->blockValue(i);
    return values;
  }
  QString writePreset(const QString& name, const PresetValues& values) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open is recorded but does not stop the test; the path is returned either way.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(buildPresetFileBytes(values)));
    return path;
  }
};

// Three files: two presets and one text file that is not a preset. The listing must not open the
// pedal.
TEST_F(CliLibraryTest, PresetListShowsNameDateAndValuesWithoutAPedal) {
  PresetValues fat{};
  fat[0] = level(512);
  fat[1] = level(300);
  // Gives Wave its on value, which the listing prints as "Wave on".
  fat[4] = 0x00400000;
  writePreset("fat bass.txt", fat);
  writePreset("Airy.txt", PresetValues{});
  QFile prose(dir.filePath("notes.txt"));
  ASSERT_TRUE(prose.open(QIODevice::WriteOnly));
  prose.write("Not a preset at all\n");
  prose.close();

  const CliOutput r = run({"preset", "list", dir.path()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(received(), "");
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Splits standard output at each '\n' into the header and one row per file.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < r.out.size()) {
      const std::size_t end = r.out.find('\n', at);
      out.push_back(r.out.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  // One header row plus one row for each of the three files.
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "NAME      MODIFIED          VALUES");
  // The files were written during the test, so their modified date is today.
  EXPECT_TRUE(lines[1].starts_with("Airy      " + today.toStdString())) << lines[1];
  // An all-zero Wave word is neither the on nor the off value, so it is printed in hex.
  EXPECT_TRUE(lines[1].ends_with("  Dry 0, Sub Mix 0, -1 Oct 0, -2 Oct 0, Wave 0x00000000")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("fat bass  ")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("  Dry 512, Sub Mix 300, -1 Oct 0, -2 Oct 0, Wave on")) << lines[2];
  // The file that is not a preset still gets a row instead of failing the listing.
  EXPECT_TRUE(lines[3].ends_with("  (not a preset file)")) << lines[3];

  // A path that does not exist is a usage error, not a failure.
  const CliOutput missing = run({"preset", "list", dir.filePath("none")});
  EXPECT_EQ(missing.code, kExitUsage);
  EXPECT_EQ(missing.err, "marrowen: \"" + dir.filePath("none").toStdString() +
                             "\" is not a folder; see marrowen preset --help\n");
}

TEST_F(CliLibraryTest, PresetDiffMarksTheDifferencesOfTwoFilesOrOfAFileAndThePedal) {
  // Both sides start as the pedal's own values, so any difference comes from the two edits below.
  PresetValues a = pedalValues(), b = pedalValues();
  // Dry moves one level step, and the low bit of block 13 flips: exactly two rows get a "*".
  b[0] = a[0] + level(1);
  b[13] = a[13] ^ 1;
  const QString left = writePreset("a.txt", a), right = writePreset("b.txt", b);

  const CliOutput files = run({"preset", "diff", left, right});
  EXPECT_EQ(files.code, kExitOk) << files.err;
  EXPECT_EQ(received(), "");  // two files: no pedal is opened
  EXPECT_NE(files.out.find("  PARAMETER"), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("* Dry "), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("* Dominant Note Cut "), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("  Sub Mix "), std::string::npos) << files.out;
  EXPECT_TRUE(files.out.ends_with("2 differences\n")) << files.out;

  // The pedal still holds a's values, so comparing b with it finds the same two differences.
  const CliOutput pedalSide = run({"preset", "diff", right, "pedal"});
  EXPECT_EQ(pedalSide.code, kExitOk) << pedalSide.err;
  EXPECT_EQ(received(), "0200");  // a read only
  // The file's column is headed by its base name.
  EXPECT_NE(pedalSide.out.find("PARAMETER           b"), std::string::npos) << pedalSide.out;
  EXPECT_TRUE(pedalSide.out.ends_with("2 differences\n")) << pedalSide.out;
  // The pedal against a: a was read from the pedal, so nothing differs.
  EXPECT_TRUE(run({"preset", "diff", "pedal", left}).out.ends_with("No differences\n"));

  // A single preset, the pedal named twice in either case, and a folder given as a file; the last
  // is a failure rather than a usage error.
  struct Refusal { QStringList arguments; int code; std::string error; } refusals[] = {
      {{"preset", "diff", left}, kExitUsage,
       "marrowen: preset diff takes two presets: FILE FILE or FILE pedal; see marrowen preset --help\n"},
      {{"preset", "diff", "pedal", "PEDAL"}, kExitUsage,
       "marrowen: preset diff compares a preset with another or with the pedal, not the pedal with itself; "
       "see marrowen preset --help\n"},
      {{"preset", "diff", left, dir.path()}, kExitFailed,
       "marrowen: Error loading file \"" + dir.path().toStdString() + "\": "},
  };
  // No refusal may touch the pedal.
  for (const Refusal& c : refusals) {
    const CliOutput r = run(c.arguments);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
    EXPECT_EQ(received(), "");
  }
}

// The player turns the pedal's knobs between reads; each read prints the block again
// when it changed, and the run ends once all match. Only state requests are sent.
TEST_F(CliLibraryTest, MatchPrintsTurnLinesUntilAllMatchAndSendsOnlyRequests) {
  PresetValues target = pedalValues();
  target[0] = level(1023);          // Dry: far clockwise
  target[5] = 3;                    // Low Pass: a few steps
  target[4] = 0x00600000;           // Wave off
  const QString path = writePreset("target.txt", target);
  // Starting values that differ from the target in Dry, Low Pass and Wave.
  pedal.device->setBlockValue(0, level(0));
  pedal.device->setBlockValue(5, 20);
  pedal.device->setBlockValue(4, 0x00400000);
  // Scripted turns of the pedal's own knobs; the test expects them to take four state requests
  // before every block matches.
  pedal.device->state().knobTurns = {{2, 0, level(600)}, {3, 0, level(1010)}, {3, 5, 3}, {4, 4, 0x00600000}};

  const CliOutput r = run({"match", path});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Four reads, each a state request and nothing else, so matching never writes to the pedal.
  EXPECT_EQ(received(), "0200" "0200" "0200" "0200");
  EXPECT_EQ(pedal.device->state().stateRequests, 4);
  // Dry at level 1023 shows as 4:30 and level 0 as 7:30, so the knob must go clockwise.
  EXPECT_NE(r.out.find("Dry           target 4:30        now 7:30        turn clockwise\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Low Pass      target 8:45        now 3 o'clock   turn anticlockwise\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Wave          target off         now on          flip to off\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Dry           target 4:30        now 4:30        ok\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Wave          target off         now off         ok\n"
                              "Split         target off         now off         ok\n"
                              "All knobs match.\n"))
      << r.out;
  // Four blocks of ten rows plus four further lines; a read with no change would add no block.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4 * 10 + 3 + 1) << r.out;  // four blocks
}

// The pedal fails to answer while Dry still differs from the target.
TEST_F(CliLibraryTest, MatchStopsWhenThePedalStopsAnswering) {
  PresetValues target = pedalValues();
  target[0] = level(1023);
  pedal.device->setBlockValue(0, 0);
  const QString path = writePreset("target.txt", target);
  // The next ten replies come back short.
  pedal.device->replyFaults().shortReplyEntries = 10;
  // A short timeout keeps the failed read from slowing the test.
  const CliOutput r = run({"--timeout", "0.2", "match", path});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_TRUE(r.err.starts_with("marrowen: The pedal stopped answering, so matching stopped: ")) << r.err;
  // Only the first request went out before matching stopped.
  EXPECT_EQ(received(), "0200");
}

}  // namespace
}  // namespace marrowen::cli::test
