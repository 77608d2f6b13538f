// The program in-process against an emulated pedal: what the pedal received for each
// command, what was printed and the exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDateTime>
#include <QThread>
#include <functional>
#include <cstdio>
#include <sys/stat.h>

#include "cli/catalogue.h"
#include "cli/command_line.h"
#include "core/state_readout.h"
#include "core/state_rules.h"
#include "core/tuning_table.h"
#include "resources/carried_resources.h"
#include "tests/cli/cli_rig.h"
#include "tests/files/small_disk.h"

namespace marrowen::cli::test {
namespace {

using CliEmulatedTest = OnePedalTest;

// An empty printed part is found at position 0 of any string. Rows that leave it out therefore
// check nothing on standard output.
struct BytesCase {
  const char* name;
  QStringList arguments;
  int code;
  std::string bytes;        // all the pedal received, as hex
  std::string printed = {};  // a part of standard output
};

// Factory addresses: Input Level 000A, 1st Harmonic Pitch 006E, Wave Clip 00E7,
// High Notes Cut 000C. A Request (0200) comes first where a command starts from the
// pedal's state; nothing is written back after it.
const BytesCase kBytesCases[] = {
    {"state", {"state"}, kExitOk, "0200", "Firmware Version: 06"},
    {"level", {"set", "Input Level", "700"}, kExitOk, "0200" "01000A00578000", "Input Level: 700"},
    {"level_slug", {"set", "WAVE_CLIP", "1023"}, kExitOk, "0200" "0100E7007FE000", "Wave Clip: 1023"},
    {"pitch_negative", {"set", "pitch", "-3"}, kExitOk, "0200" "01006E00380000", "1st Harmonic Pitch: -3"},
    {"pitch_unsigned", {"set", "1st-harmonic-pitch", "3"}, kExitOk, "0200" "01006E00500000"},
    {"note_cut_without_tuning_sends_off", {"set", "high-notes-cut", "on"}, kExitFailed, "0200" "01000C00000000"},
    {"footswitch_both_without_request", {"footswitch", "--short", "change-preset", "--long", "bypass"}, kExitOk,
     "080101"},
    {"footswitch_one_keeps_the_other", {"footswitch", "--long", "Bypass"}, kExitOk, "0200" "080001"},
    {"tuning", {"tuning", "drop-d", "--pitch", "-1", "--yes"}, kExitOk, "0902FF"},
    {"tuning_by_name_default_pitch", {"tuning", "Standard (EADGBE)", "--yes"}, kExitOk, "090100"},
    {"tuning_unanswered", {"tuning", "standard"}, kExitUsage, ""},
    {"midi", {"midi", "5"}, kExitOk, "0705"},
    {"midi_omni", {"midi", "omni"}, kExitOk, "0700"},
    {"store", {"store", "--yes"}, kExitOk, "0200" "03" "00400000" "00400000" "00000000" "00000000" "00000000"},
    {"eeprom_read", {"eeprom", "read", "--start", "0", "--end", "3"}, kExitOk, "0C5000000003",
     "\n0000  FF FF FF FF" + std::string(39, ' ') + "|....            |\n"},
    {"eeprom_read_51", {"eeprom", "read", "--i2c", "51", "--end", "1"}, kExitOk, "0C5100000001"},
    {"eeprom_erase", {"eeprom", "erase", "--start", "10", "--end", "20", "--yes"}, kExitOk, "0B000A0014"},
    {"eeprom_erase_unanswered", {"eeprom", "erase", "--start", "10", "--end", "20"}, kExitUsage, ""},
    {"raw", {"raw", "0012", "00400000"}, kExitOk, "01001200400000"},
    // Usage errors send nothing.
    {"shown_only_parameter", {"set", "Dry", "3"}, kExitUsage, ""},
    {"unknown_parameter", {"set", "volume", "3"}, kExitUsage, ""},
    {"level_out_of_range", {"set", "input-level", "1024"}, kExitUsage, ""},
    {"pitch_out_of_range", {"set", "pitch", "+13"}, kExitUsage, ""},
    {"raw_short_fields", {"raw", "12", "3"}, kExitUsage, ""},
    {"unknown_tuning", {"tuning", "lute", "--yes"}, kExitUsage, ""},
    {"unknown_slot_item", {"assign", "3", "input-level", "--yes"}, kExitUsage, ""},
    {"odd_assign_arguments", {"assign", "1"}, kExitUsage, ""},
    {"footswitch_without_a_press", {"footswitch"}, kExitUsage, ""},
    {"eeprom_past_its_end", {"eeprom", "read", "--end", "16384"}, kExitUsage, ""},
    {"two_ports_outside_flash", {"state", "--port", "A", "--port", "B"}, kExitUsage, ""},
    {"unknown_option", {"state", "--colour"}, kExitUsage, ""},
};

// Joins the one-pedal fixture with gtest's parameter interface. Each row of kBytesCases runs as
// its own test and reaches it through GetParam.
class CliBytesTest : public CliEmulatedTest, public ::testing::WithParamInterface<BytesCase> {};

// Each row must match the whole hex, so a command that sends an extra Request, writes state back
// after one, or sends wrong bytes all fail here. In the level row the Input Level address 000A
// follows 01, and 700 × 0x2000 = 0x578000 fills the last bytes. The Wave Clip row agrees: 1023 ×
// 0x2000 = 0x7FE000.
TEST_P(CliBytesTest, SendsExactlyTheCommandsBytes) {
  const BytesCase& c = GetParam();
  const CliOutput r = run(c.arguments);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_EQ(received(), c.bytes);
  EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
  // Every failing row, usage error or refusal alike, must leave exactly one newline on standard
  // error. rfind with a start position of 0 can only match at the beginning, so it returns 0
  // exactly when the text opens with the program's prefix.
  if (c.code != kExitOk) {
    // One line on standard error, saying what to do.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("marrowen: ", 0), 0u) << r.err;
  }
}

// The name generator labels each instantiation with the row's name field, such as
// Commands/CliBytesTest.SendsExactlyTheCommandsBytes/level_slug. gtest accepts only letters,
// digits and underscores in these names, and each must be unique, which the table's names keep.
INSTANTIATE_TEST_SUITE_P(Commands, CliBytesTest, ::testing::ValuesIn(kBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliEmulatedTest, StateAsJsonHoldsWhatThePedalKeeps) {
  // With tuning index 2 set on the emulated pedal, the JSON must name Drop D (DADGBE). With
  // footswitch code 2, both presses must read Change Preset.
  pedal.device->state().tuningIndex = 2;
  pedal.device->state().footswitchCode = 2;
  const CliOutput r = run({"state", "--json"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Asking for JSON still sends only the Request; nothing is written back.
  EXPECT_EQ(received(), "0200");
  QJsonParseError error{};
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error).object();
  // An unparsable output gives an empty object, so the parse error is asserted first; otherwise
  // every key check below would fail for the wrong reason.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
  EXPECT_EQ(json["firmwareVersion"].toString(), "06");
  EXPECT_EQ(json["firmwareVersionNumber"].toInt(), 6);
  EXPECT_EQ(json["algorithmVersion"].toString(), "0008");
  EXPECT_EQ(json["effect"].toString(), "Marrowen MK3 0008");
  EXPECT_TRUE(json["compatible"].toBool());
  EXPECT_EQ(json["footswitch"]["shortPress"].toString(), "Change Preset");
  EXPECT_EQ(json["footswitch"]["longPress"].toString(), "Change Preset");
  EXPECT_EQ(json["tuning"]["name"].toString(), "Drop D (DADGBE)");
  EXPECT_EQ(json["assignments"]["Control I"].toString(), "Not Assigned");
  const QJsonArray parameters = json["parameters"].toArray();
  // The list holds 15 entries in block order. Each raw value must equal the emulated pedal's block
  // value at that index, while shown carries its text form, such as 1023 for Dry, on for entry 4
  // and 0 for entry 11.
  ASSERT_EQ(parameters.size(), 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(parameters[i]["value"].toInteger(), pedal.device->blockValue(i)) << i;
  }
  EXPECT_EQ(parameters[0]["name"].toString(), "Dry");
  EXPECT_EQ(parameters[0]["shown"].toString(), "1023");
  EXPECT_EQ(parameters[4]["shown"].toString(), "on");
  EXPECT_EQ(parameters[11]["shown"].toString(), "0");
}

TEST_F(CliEmulatedTest, AssignUploadsTheChosenSlotsAndKeepsTheOthers) {
  const CliOutput r = run({"assign", "1", "input-level", "remote", "bypass", "--yes"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const std::string bytes = received();
  // 36 hex digits, 18 bytes: the two-byte Request and then 16 bytes of upload, whose first byte is
  // 04.
  ASSERT_EQ(bytes.size(), 4u + 32u) << bytes;
  EXPECT_EQ(bytes.substr(0, 6), "020004");
  const auto& state = pedal.device->state();
  // Slot 1 takes Input Level's address 000A, and the slots not named stay at 0xFFFF as reported.
  // The remote footswitch choice bypass ends as 0xFFFE in the fifth entry.
  EXPECT_EQ(state.assignedAddresses, (std::array<std::uint16_t, 5>{0x000A, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE}));
  EXPECT_EQ(state.assignedFlags[0], 1);
  EXPECT_NE(r.out.find("Remote Footswitch: Bypass"), std::string::npos);

  // The next assign starts from what the pedal now reports: Control I stays assigned.
  ASSERT_EQ(run({"assign", "2", "wave-clip", "--yes"}).code, kExitOk);
  // The second upload is built from the pedal's new reply, so slot 1 keeps 000A while slot 2 takes
  // Wave Clip's 00E7.
  EXPECT_EQ(pedal.device->state().assignedAddresses[0], 0x000A);
  EXPECT_EQ(pedal.device->state().assignedAddresses[1], 0x00E7);
}

TEST_F(CliEmulatedTest, AQuestionOnATerminalIsAnswered) {
  // The second argument to run is fed as standard input, and the question appears on standard
  // error. The answer n ends the run with exit 1 after the Request alone.
  const CliOutput no = run({"assign", "1", "wave-clip"}, "n\n");
  EXPECT_EQ(no.code, kExitFailed);
  EXPECT_EQ(received(), "0200");
  EXPECT_NE(no.err.find("Upload Assignments? [y/N]"), std::string::npos) << no.err;
  // The answer y uploads, and slot 1 then holds Wave Clip's address.
  const CliOutput yes = run({"assign", "1", "wave-clip"}, "y\n");
  EXPECT_EQ(yes.code, kExitOk) << yes.err;
  EXPECT_EQ(pedal.device->state().assignedAddresses[0], 0x00E7);
}

TEST_F(CliEmulatedTest, AnAssignedParameterIsNotSetFromHere) {
  ASSERT_EQ(run({"assign", "1", "input-level", "--yes"}).code, kExitOk);
  // Once Input Level sits in a slot, set on it stops with exit 1 after reading the Request's
  // reply. Only 0200 reaches the pedal.
  const CliOutput r = run({"set", "input-level", "100"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(received(), "0200");
  EXPECT_NE(r.err.find("currently assigned"), std::string::npos) << r.err;
}

TEST_F(CliEmulatedTest, UploadsTheAlgorithmAndTheTuningData) {
  const CliOutput upload = run({"upload", "marrowen-mk3-0008", "--yes"});
  ASSERT_EQ(upload.code, kExitOk) << upload.err;
  // The success output is exactly one line; the upload's bytes begin with 0D00, and the emulated
  // pedal counts one completed upload.
  EXPECT_EQ(upload.out, "Upload complete\n");
  EXPECT_EQ(received().substr(0, 4), "0D00");
  EXPECT_EQ(pedal.device->state().uploadsCompleted, 1);

  const CliOutput data = run({"upload-tuning-data", "--yes"});
  ASSERT_EQ(data.code, kExitOk) << data.err;
  // upload-tuning-data sends the tuning table, which the pedal must hold byte for byte as
  // TuningFilterTable. An effect the program does not carry is a usage error.
  EXPECT_EQ(pedal.device->state().tuningData,
            std::vector<std::uint8_t>(TuningFilterTable.begin(), TuningFilterTable.end()));
  EXPECT_EQ(run({"upload", "no-such-effect", "--yes"}).code, kExitUsage);
}

TEST_F(CliEmulatedTest, ASilentPedalGivesExitOneWithinTheTimeout) {
  // The reply is held back 1500 ms while --timeout allows 0.3 s. The run must give up first, print
  // nothing on standard output and name the timeout on standard error.
  pedal.device->replyFaults().extraDelayMs = 1500;
  const CliOutput r = run({"state", "--timeout", "0.3"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("did not answer within"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(CliEmulatedTest, ChoosesTheBridge) {
  // A second emulated pedal is added on its own bridge, MK3-OTHER.
  pedal::WorkshopPedal second{false};
  // Two bridges: one must be named.
  driver->addDevice(second.device, "MK3-OTHER");
  // With two bridges, a bare state is a usage error, while a name matching no bridge fails with
  // exit 1.
  EXPECT_EQ(run({"state"}).code, kExitUsage);
  EXPECT_EQ(run({"state", "--port", "MK3-NONE"}).code, kExitFailed);
  const CliOutput r = run({"state", "--port", "MK3-OTHER"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The named bridge's pedal gets the Request, and the fixture's pedal gets nothing.
  EXPECT_EQ(hexOf(second.device->received()), "0200");
  EXPECT_EQ(received(), "");
  const CliOutput list = run({"list"});
  // list shows each bridge's name and description followed by emulated, with two spaces between
  // the columns.
  EXPECT_NE(list.out.find("MK3-OTHER  FT230X Basic UART  emulated"), std::string::npos) << list.out;
  driver->removeAll();
  // With every bridge removed, state fails with exit 1 rather than a usage error.
  EXPECT_EQ(run({"state"}).code, kExitFailed);
}

// Builds the exact bytes of a preset file: the UTF-8 byte order mark, then 15 values as eight
// upper-case hex digits each, joined by carriage returns with none after the last. For {1, 2, 3}
// the text after the mark is 00000001\r00000002\r00000003 followed by twelve \r00000000 fields,
// since the array's other entries are zero.
std::string presetFile(const std::array<std::uint32_t, 15>& values) {
  std::string bytes = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Nine chars hold eight digits plus the terminating null that snprintf writes.
    char field[9];
    // %X takes an unsigned int, hence the cast from the 32-bit value.
    std::snprintf(field, sizeof field, "%08X", static_cast<unsigned>(values[i]));
    // The separator goes before every field except the first.
    bytes += (i ? "\r" : "") + std::string(field);
  }
  return bytes;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CliEmulatedTest, PresetRoundTripIsByteExact) {
  QTemporaryDir dir;
  const QString saved = dir.filePath("saved.txt"), chosen = dir.filePath("chosen.txt"), again = dir.filePath("again");
  std::array<std::uint32_t, 15> values{};
  // Records the pedal's block values as the save is expected to write them.
  for (int i = 0; i < 15; ++i) values[static_cast<std::size_t>(i)] = pedal.device->blockValue(i);

  ASSERT_EQ(run({"preset", "save", saved}).code, kExitOk);
  // Saving reads the state through the Request alone and writes nothing to the pedal.
  EXPECT_EQ(received(), "0200");
  EXPECT_EQ(fileBytes(saved).toStdString(), presetFile(values));

  // Values the panel's controls send, exactly as the file holds them (not levels).
  values[0] = 0x00123457;   // Dry
  values[3] = 0x00000001;   // -2 Oct
  values[10] = 0x00300001;  // Input Level
  values[11] = 0x00500000;  // 1st Harmonic Pitch +3
  values[12] = 0x007FE000;  // Wave Clip
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(presetFile(values)));
  file.close();

  const CliOutput load = run({"preset", "load", chosen});
  ASSERT_EQ(load.code, kExitOk) << load.err;
  // Every block, including those left unchanged above, must hold the file's value exactly. A
  // second save must then reproduce chosen byte for byte.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pedal.device->blockValue(i), values[static_cast<std::size_t>(i)]) << i;
  ASSERT_EQ(run({"preset", "save", again}).code, kExitOk);
  EXPECT_EQ(fileBytes(again), fileBytes(chosen));
}

TEST_F(CliEmulatedTest, APresetFileMustBeARegularFile) {
  QTemporaryDir dir;
  // A missing file to load and a directory to save into are usage errors. They are refused before
  // anything reaches the pedal.
  EXPECT_EQ(run({"preset", "load", dir.filePath("missing.txt")}).code, kExitUsage);
  EXPECT_EQ(run({"preset", "save", dir.path()}).code, kExitUsage);
  EXPECT_EQ(received(), "");
}

// An ASSERT inside a void helper returns only from the helper. A failed write marks the test
// failed but lets the caller carry on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// What is no preset fails the command before the pedal is opened: exit 1, one line, and
// not a byte to the pedal.
TEST_F(CliEmulatedTest, LoadingWhatIsNoPresetFailsAndSendsNothing) {
  QTemporaryDir dir;
  writeFile(dir.filePath("empty.txt"), "");
  writeFile(dir.filePath("prose.txt"), "Not a preset at all\n");
  // Eight characters that are not hex digits, then the separator.
  writeFile(dir.filePath("letters.txt"), "ZZZZZZZZ\r");
  // Under POSIX, a read-only open of a FIFO with no writer blocks. This entry therefore also needs
  // the command to refuse the path without hanging.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.txt")).constData(), 0600), 0);
  // The list also holds a directory, /dev/zero, which never ends, and a file under /proc, whose
  // reported size is zero although reading it gives text.
  for (const QString& path : {dir.filePath("empty.txt"), dir.filePath("prose.txt"), dir.filePath("letters.txt"),
                              dir.filePath("fifo.txt"), dir.path(), QStringLiteral("/dev/zero"),
                              QStringLiteral("/proc/self/status")}) {
    const CliOutput r = run({"preset", "load", path});
    EXPECT_EQ(r.code, kExitFailed) << path.toStdString();
    // The error must match exactly, quoting the path as given.
    EXPECT_EQ(r.err, "marrowen: Error loading file \"" + path.toStdString() +
                         "\": not a preset file; nothing was sent to the pedal.\n")
        << path.toStdString();
    EXPECT_EQ(r.out.find("File loaded successfully"), std::string::npos) << path.toStdString();
    // Empty means the pedal did not even receive a Request.
    EXPECT_EQ(received(), "") << path.toStdString();
  }
}

// A save that cannot be made whole fails with one line and leaves the earlier file.
TEST_F(CliEmulatedTest, ASaveThatFailsKeepsTheEarlierFile) {
  // Only the first three values are set; the remaining twelve are zero. These bytes serve as the
  // earlier file.
  const QByteArray earlier = QByteArray::fromStdString(presetFile({1, 2, 3}));
  {
    // The braces end dir's life, so the temporary directory with its FIFO is removed before the
    // disk part starts.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const CliOutput r = run({"preset", "save", fifo});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "marrowen: Could not save the preset: \"" + fifo.toStdString() +
                         "\" is not a regular file. Nothing was written.\n");
    EXPECT_EQ(received(), "");  // refused before the pedal was asked
    struct stat st {};
    // lstat does not follow a symbolic link. S_ISFIFO shows the save left the FIFO in place
    // instead of replacing it with a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  SmallDisk disk;
  // Without a small mounted disk the rest is skipped, reporting SmallDisk's reason.
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const QString file = disk.filePath("sound.txt");
  writeFile(file, earlier);
  // The disk is filled after the earlier file is written, so the new save has no room.
  ASSERT_TRUE(disk.fill());
  const CliOutput r = run({"preset", "save", file});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.err, "marrowen: Could not save the preset: the disk is full. Your earlier file is unchanged.\n");
  EXPECT_EQ(r.out.find("File saved successfully"), std::string::npos);
  EXPECT_EQ(fileBytes(file), earlier);
  // AllEntries with Hidden lists hidden names too, so a temporary file left beside sound.txt would
  // show up. QDir sorts by name unless told otherwise, which gives this order.
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"filler", "filler_tail", "sound.txt"}));
}

// Reads a carried resource by name into a byte vector. An absent resource gives an empty vector,
// which the callers assert against.
std::vector<std::uint8_t> carried(const char* name) {
  const QByteArray bytes = readCarriedResource(QString::fromLatin1(name)).value_or(QByteArray());
  return {bytes.begin(), bytes.end()};
}

TEST_F(CliEmulatedTest, FlashLeavesTheImageInFlashAndRestartsThePedal) {
  const std::vector<std::uint8_t> image = carried("FIRMWARE_6");
  ASSERT_FALSE(image.empty());
  // The lower-case name firmware_6 is accepted, while the output names it Firmware_6.
  const CliOutput r = run({"flash", "firmware_6"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The image must sit from the flash base, and the eight bytes at the firmware number address
  // must end in 6. Go must have been sent to the base address.
  EXPECT_EQ(pedal.flash.read(pedal::FlashMemory::kBase, image.size()), image);
  EXPECT_EQ(pedal.flash.read(pedal::Stm32Bootloader::kFirmwareNumberAddress, 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 6}));
  EXPECT_EQ(pedal.bootloader->goAddress(), std::optional<std::uint32_t>(pedal::FlashMemory::kBase));
  EXPECT_FALSE(pedal.device->inBootloader());
  // Not a terminal: one plain line per tenth, then the summary.
  for (int tenth = 10; tenth <= 100; tenth += 10)
    EXPECT_NE(r.out.find("MK3-TEST: Firmware_6 writing " + std::to_string(tenth) + "%\n"), std::string::npos) << r.out;
  // No carriage return appears anywhere, so no progress line overwrites another when output is not
  // a terminal.
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_NE(r.out.find("MK3-TEST: Firmware_6 erasing\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MK3-TEST: Firmware_6 checking 100%\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MK3-TEST: Firmware_6 written, checked and the pedal restarted (53640 bytes, bootloader 2.2, "
                       "product ID 0410, "),
            std::string::npos)
      << r.out;
}

TEST_F(CliEmulatedTest, ANackEndsTheFlashWithExitOneAndNoGo) {
  // The third WriteData step is answered with NOT ACK.
  pedal.bootloader->faults().nackStep = pedal::BootloaderStep::WriteData;
  pedal.bootloader->faults().nackOccurrence = 3;
  const CliOutput r = run({"flash", "Firmware_5"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("Firmware upgrade failed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("run flash again"), std::string::npos) << r.err;
  // No Go was sent, and the pedal stays in its bootloader, where a later flash can find it.
  EXPECT_FALSE(pedal.bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal.device->inBootloader());
}

// Decimal lines, as the pedal sends its replies.
std::vector<std::uint8_t> wireLines(const std::vector<std::uint8_t>& entries) {
  // Each byte becomes its decimal text plus CRLF: {7, 200} gives "7\r\n200\r\n".
  std::string text;
  for (std::uint8_t e : entries) text += std::to_string(e) + "\r\n";
  return {text.begin(), text.end()};
}

// Replies no pedal sends: every command that starts from the pedal's state fails with exit
// 1, prints no success, and sends nothing after its request.
TEST_F(CliEmulatedTest, ARefusedStateReplyFailsEveryCommandAndWritesNothing) {
  // Each fault changes the emulated pedal before a run and names a part of the error it must
  // cause.
  struct Fault {
    const char* name;
    std::function<void(pedal::EmulatedPedal&)> set;
    const char* message;  // part of the error
  };
  const Fault faults[] = {
      {"noise of 90 lines",
       [](pedal::EmulatedPedal& p) {
         std::vector<std::uint8_t> noise;
         // The 90 values come from i * 37 % 251; for i = 7 that is 259 % 251 = 8. The message
         // names only their count.
         for (int i = 0; i < 90; ++i) noise.push_back(static_cast<std::uint8_t>(i * 37 % 251));
         p.replyFaults().noise = wireLines(noise);
       },
       "it held 90 entries instead of 81"},
      {"82 lines",
       [](pedal::EmulatedPedal& p) {
         // The pedal's own correct entries with one more appended, giving 82.
         std::vector<std::uint8_t> entries = p.stateEntries();
         entries.push_back(1);
         p.replyFaults().noise = wireLines(entries);
       },
       "it held 82 entries instead of 81"},
      {"40 lines", [](pedal::EmulatedPedal& p) { p.replyFaults().shortReplyEntries = 40; },
       "incomplete (40 of 81 bytes)"},
      {"firmware 63", [](pedal::EmulatedPedal& p) { p.state().firmwareVersion = 0x63; },
       "firmware 63 is not a known firmware"},
      {"firmware 4", [](pedal::EmulatedPedal& p) { p.state().firmwareVersion = 0x04; },
       "firmware 04 is not a known firmware"},
      {"algorithm 9", [](pedal::EmulatedPedal& p) { p.state().algorithmVersion = 0x0009; },
       "algorithm 0009 is not the algorithm of a carried effect"},
      {"footswitch 4", [](pedal::EmulatedPedal& p) { p.state().footswitchCode = 4; },
       "footswitch code 4 is not one of 0 to 3"},
      {"tuning 8", [](pedal::EmulatedPedal& p) { p.state().tuningIndex = 8; }, "tuning 8 is not one of 0 to 7"},
  };
  QTemporaryDir dir;
  const QString presetPath = dir.filePath("preset.txt");
  const std::vector<QStringList> commands = {
      {"state"}, {"state", "--json"}, {"store", "--yes"}, {"preset", "save", presetPath},
      {"set", "Input Level", "700"}, {"footswitch", "--long", "bypass"}};
  // All 8 faults run with each of the 6 commands, 48 runs in all. Each run gets a new pedal and a
  // new driver, so no fault or received byte carries over between runs.
  for (const Fault& fault : faults) {
    for (const QStringList& command : commands) {
      SCOPED_TRACE(std::string(fault.name) + ": " + command.join(' ').toStdString());
      pedal::WorkshopPedal faulty{false};
      fault.set(*faulty.device);
      auto faultyDriver = std::make_shared<EmulatedFtDriver>();
      faultyDriver->addDevice(faulty.device, "MK3-TEST");
      DriverAccess faultyAccess{faultyDriver, "emulated"};
      // runMarrowen takes this driver access instead of the fixture's, so the run reaches the
      // faulty pedal alone.
      const CliOutput r = runMarrowen(command, &faultyAccess);
      EXPECT_EQ(r.code, kExitFailed) << r.out;
      // Only the Request reached the pedal; no command wrote anything after the refused reply.
      EXPECT_EQ(hexOf(faulty.device->received()), "0200");
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(fault.message), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Nothing was changed; please try Request again."), std::string::npos) << r.err;
      // The preset save must not have created its file either.
      EXPECT_FALSE(QFile::exists(presetPath));
    }
  }
}

// A pedal that stops for 1.5 s after 40 of its 81 lines: the first run gets 40 lines, a
// second run half a second later gets the other 41 and its own 81 run together. Both are
// refused; once the line has gone quiet a run reads the pedal's state.
TEST_F(CliEmulatedTest, AReplySplitByAPauseIsNeverTakenWhole) {
  pedal.device->replyFaults().pauseAfterEntries = 40;
  pedal.device->replyFaults().pauseMs = 1500;
  // Firmware 05 makes a whole reply lead to an upgrade message, which shows below whether such a
  // reply was ever accepted.
  pedal.device->state().firmwareVersion = 0x05;  // a whole reply asks for an upgrade
  CliOutput r = run({"store", "--yes"});
  EXPECT_EQ(r.code, kExitFailed);
  // The first run reads the 40 entries sent before the pause and reports them as incomplete.
  EXPECT_NE(r.err.find("incomplete (40 of 81 bytes)"), std::string::npos) << r.err;
  EXPECT_EQ(received(), "0200");

  // The second run starts while the rest of the first reply is still due. It reads 41 left-over
  // entries and then its own 81: 41 + 81 = 122.
  QThread::msleep(500);
  r = run({"store", "--yes"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("it held 122 entries instead of 81"), std::string::npos) << r.err;
  // The 122 entries contain a whole reply with firmware 05. The absent upgrade message shows that
  // no part of them was taken as the state.
  EXPECT_EQ(r.err.find("firmware upgrade"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(received(), "0200");

  // By now nothing is left on the line, so this run gets exactly its own 81 entries.
  r = run({"state"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("Firmware Version: 05"), std::string::npos) << r.out;
  EXPECT_EQ(received(), "0200");
}

// After a NOT ACK half-way the bootloader is still synchronised: it takes the next sync
// byte as the first byte of a command and stays silent, so the next run sends a second
// sync byte, gets NOT ACK for the command the two make, and goes on.
TEST_F(CliEmulatedTest, FlashAgainAfterANackMidFlashSucceeds) {
  pedal.bootloader->faults().nackStep = pedal::BootloaderStep::WriteData;
  pedal.bootloader->faults().nackOccurrence = 3;
  CliOutput r = run({"flash", "Firmware_5"});
  ASSERT_EQ(r.code, kExitFailed);
  ASSERT_TRUE(pedal.device->inBootloader());
  // Fresh: one sync byte, Get, Get ID, the record read, the erase.
  EXPECT_EQ(received().substr(0, 36), "7F00FF02FD11EE0801FC00F507F843BCFF00");

  // Clearing nackStep lets every write of the next run be acknowledged.
  pedal.bootloader->faults().nackStep.reset();
  r = run({"flash", "Firmware_6"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The same opening with one more 7F at the front.
  EXPECT_EQ(received().substr(0, 38), "7F7F00FF02FD11EE0801FC00F507F843BCFF00");  // two sync bytes
  const std::vector<std::uint8_t> image = carried("FIRMWARE_6");
  EXPECT_EQ(pedal.flash.read(pedal::FlashMemory::kBase, image.size()), image);
  EXPECT_EQ(pedal.flash.read(pedal::Stm32Bootloader::kFirmwareNumberAddress, 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 6}));
  EXPECT_FALSE(pedal.device->inBootloader());
  EXPECT_NE(r.out.find("written, checked and the pedal restarted"), std::string::npos) << r.out;
}

// The written flash is read back before Go: a byte that landed wrong keeps the pedal in
// its bootloader with the address named; a flash that cannot be read is still started,
// with a warning; --no-verify reads nothing back.
TEST_F(CliEmulatedTest, FlashChecksTheWrittenFirmwareBeforeGo) {
  struct Case {
    const char* name;
    std::function<void(pedal::BootloaderFaults&)> fault;
    QStringList extra;
    int code;
    bool restarted;
    std::string err;  // a part of standard error
    int reads;  // Read Memory commands: the record before the erase, then the check's (-1: many)
  };
  const Case cases[] = {
      {"flipped byte", [](auto& f) { f.corruptAddress = 0x08004321; }, {}, kExitFailed, false,
       "The firmware in the pedal differs from the image at address 0x08004321 (", -1},
      {"read protection", [](auto& f) { f.readProtected = true; }, {}, kExitOk, true,
       "MK3-TEST: Warning: The pedal does not let its flash be read back (read protection), so the written "
       "firmware was not checked.", 2},
      {"no verify", [](auto& f) { f.corruptAddress = 0x08004321; }, {"--no-verify"}, kExitOk, true, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults are reset for each case, so a corruption or protection set by one case does not reach
    // the next.
    pedal.bootloader->faults() = {};
    c.fault(pedal.bootloader->faults());
    // Every case flashes Firmware_5, with the case's extra options appended.
    const CliOutput r = run(QStringList{"flash", "Firmware_5"} + c.extra);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(pedal.bootloader->goAddress().has_value(), c.restarted) << r.err;
    EXPECT_EQ(pedal.device->inBootloader(), !c.restarted);
    // An empty expected part, as in the --no-verify case, is found at position 0 and checks
    // nothing.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Get and Get ID come first, after the sync byte (two when the last run left the
    // bootloader synchronised), before the erase.
    const std::string sent = received();
    EXPECT_EQ(sent.substr(sent.find("00FF"), 8), "00FF02FD");
    // Get and Get ID must come before the erase, which begins 43BCFF00.
    EXPECT_LT(sent.find("00FF02FD"), sent.find("43BCFF00"));
    long reads = 0;
    // 11EE is counted only at even offsets. Each byte takes two hex digits, so a match at an odd
    // offset straddles two bytes and is not a command.
    for (std::size_t at = 0; (at = sent.find("11EE", at)) != std::string::npos; at += 2) reads += at % 2 == 0;
    // A flipped byte makes the check read back many times, so that case only requires more than
    // two reads. Read protection allows the record read and one refused check read, and
    // --no-verify leaves just the record read.
    if (c.reads >= 0) {
      EXPECT_EQ(reads, c.reads);
    } else {
      EXPECT_GT(reads, 2);
    }
    if (!c.restarted) {
      EXPECT_NE(r.err.find("The pedal was not restarted and waits in its bootloader; run flash again."),
                std::string::npos) << r.err;
    }
  }
}

// A pedal left in its bootloader with a whole firmware is recognised and started; verify
// compares without writing and names the firmware that is not there.
TEST_F(CliEmulatedTest, VerifyAndRestartAPedalLeftInItsBootloader) {
  // Corrupting this address makes the stored firmware record read 4, so the first flash fails its
  // check.
  pedal.bootloader->faults().corruptAddress = 0x0801FC07;  // the record lands as 4, not 5
  ASSERT_EQ(run({"flash", "Firmware_5"}).code, kExitFailed);
  ASSERT_TRUE(pedal.device->inBootloader());
  // A state request gets no values from a bootloader: the message says where the pedal may be.
  CliOutput r = run({"state"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("The pedal may be waiting in its bootloader"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // restart reads the record 4, which matches no carried firmware, and sends no Go.
  r = run({"restart"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("holds no firmware this program carries (its record: 4)"), std::string::npos) << r.err;
  EXPECT_FALSE(pedal.bootloader->goAddress().has_value());

  pedal.bootloader->faults() = {};
  QTemporaryDir dir;
  const QString report = dir.filePath("batch.csv");
  // With faults cleared, Firmware_5 flashes and adds the first row to the report.
  ASSERT_EQ(run({"flash", "Firmware_5", "--report", report}).code, kExitOk);
  // Back into the bootloader, as after a Cancel on the way to Go.
  pedal.device->clearReceived();
  // verify of Firmware_6 compares only. Neither 31CE nor 43BC may appear among the bytes sent, and
  // the pedal stays in its bootloader.
  r = run({"verify", "Firmware_6", "--report", report});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("The pedal does not hold Firmware_6: The firmware in the pedal differs from the image at address "),
            std::string::npos) << r.err;
  EXPECT_TRUE(pedal.device->inBootloader());
  EXPECT_EQ(received().find("31CE"), std::string::npos);  // a read writes nothing
  EXPECT_EQ(received().find("43BC"), std::string::npos);
  // Firmware_5 matches, and verify still leaves the pedal in its bootloader. restart then starts
  // it into Firmware_5.
  r = run({"verify", "Firmware_5"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("MK3-TEST: holds Firmware_5 (53840 bytes"), std::string::npos) << r.out;
  EXPECT_TRUE(pedal.device->inBootloader());
  r = run({"restart"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("MK3-TEST: the pedal restarted into Firmware_5"), std::string::npos) << r.out;
  EXPECT_FALSE(pedal.device->inBootloader());

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  // The file holds three lines: the header once, then a row for the flash and a row for the verify
  // of Firmware_6. Runs without --report add nothing, and the second run with the same report
  // appends without repeating the header.
  ASSERT_EQ(lines.size(), 3) << file.fileName().toStdString();
  EXPECT_EQ(lines[0], "serial,time,firmware before,firmware after,bytes,seconds,check,outcome");
  const QStringList flashed = lines[1].split(',');
  ASSERT_EQ(flashed.size(), 8);
  EXPECT_EQ(flashed[0], "MK3-TEST");
  EXPECT_TRUE(QDateTime::fromString(flashed[1], Qt::ISODate).isValid()) << flashed[1].toStdString();
  // Before is 4, the record left by the corrupted first flash. Column 5, the seconds, varies and
  // is not checked.
  EXPECT_EQ(flashed.mid(2, 3), (QStringList{"4", "5", "53840"}));
  EXPECT_EQ(flashed.mid(6), (QStringList{"matches", "restarted"}));
  const QStringList verified = lines[2].split(',');
  ASSERT_EQ(verified.size(), 8);
  // The verify row shows 5 before and after, since nothing was written, and 53640 bytes for
  // Firmware_6.
  EXPECT_EQ(verified.mid(2, 3), (QStringList{"5", "5", "53640"}));
  EXPECT_TRUE(verified[6].startsWith("differs at 0x0800")) << verified[6].toStdString();
  EXPECT_EQ(verified[7], "differs");
}

TEST_F(CliEmulatedTest, VersionAndYesOnACommandThatAsksNothing) {
  CliOutput r = run({"--version"});
  EXPECT_EQ(r.code, kExitOk);
  // The version line must start with the program name and a major.minor number.
  EXPECT_TRUE(QString::fromStdString(r.out).contains(QRegularExpression("^marrowen [0-9]+\\.[0-9]+"))) << r.out;
  // --yes on a command that asks nothing is accepted and sends the same bytes as without it.
  r = run({"midi", "5", "--yes"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(received(), "0705");
}

// The rules a state reply must meet name exactly what the program carries: the firmware
// numbers of its firmware images and the algorithm version that ends each effect's name.
TEST(CarriedVersions, TheStateRulesKnowWhatTheProgramCarries) {
  // The firmware numbers, in catalogue order, must equal kKnownFirmwares in the same order.
  std::vector<int> firmwares;
  for (const std::string& name : Catalogue::firmwareNames()) {
    const auto firmware = Catalogue::firmware(name);
    ASSERT_TRUE(firmware) << name;
    firmwares.push_back(firmware->number);
  }
  EXPECT_EQ(firmwares, std::vector<int>(kKnownFirmwares.begin(), kKnownFirmwares.end()));
  std::vector<int> algorithms;
  const Catalogue catalogue = Catalogue::carried();
  for (const std::string& effect : catalogue.effects()) {
    // The size check keeps effect.size() - 4 from wrapping, which an unsigned subtraction below
    // zero would do.
    ASSERT_GE(effect.size(), 4u);
    ASSERT_TRUE(Catalogue::imageOf(effect)) << effect;
    // The last four characters give the algorithm version, as 0008 ends Marrowen MK3 0008. The
    // numbers, in catalogue order, must equal kCarriedAlgorithms.
    const auto number = versionNumber(effect.substr(effect.size() - 4));
    ASSERT_TRUE(number) << effect;
    algorithms.push_back(*number);
  }
  ASSERT_FALSE(algorithms.empty());
  EXPECT_EQ(algorithms, std::vector<int>(kCarriedAlgorithms.begin(), kCarriedAlgorithms.end()));
}

}  // namespace
}  // namespace marrowen::cli::test
