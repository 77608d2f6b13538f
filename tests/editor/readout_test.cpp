// Request readout and the commands it enables, against the emulated pedal.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <functional>
#include <algorithm>
#include <vector>

#include "editor/find_widget.h"
#include "core/parameter_model.h"
#include "core/preset_file.h"
#include "core/state_readout.h"
#include "core/tuning_table.h"
#include "editor/dial_widget.h"
#include "editor/panel_window.h"
#include "editor_fixture.h"
#include "file_bytes.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {

using marrowen::ParameterIndex;
using marrowen::pedal::EmulatedPedal;
using Bytes = std::vector<std::uint8_t>;

class ReadoutTest : public EditorFixture {
 protected:
  // The emulated pedal is added before the editor starts, and the connect menu item is chosen
  // last, after the panel pointer is taken and the factory addresses are set up. The assertion
  // stops the test here if connecting left the controller Closed, so no test body runs without a
  // link.
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    panel = app->panelWindow();
    knowFactoryAddresses();
    chooseMenuItem(main, "connectAction");
    ASSERT_TRUE((app->controller().state() != ConnectionState::Closed));
  }

  // Reads the address from the controller's settings, so a test writes the emulated pedal's memory
  // at the same address the editor reads back.
  std::uint16_t address(ParameterIndex p) const { return app->controller().settings().parameters.address(p); }
  // Clears the pedal's record first, so received() afterwards holds only the bytes sent from this
  // click on.
  void request() {
    pedal->clearReceived();
    clickButton(main, "requestButton");
  }
  // A request whose readout succeeded enables the assign button, so that is the check for success.
  // Received bytes, messages and confirmations are then cleared, so the command under test is
  // judged only on its own traffic and dialogs.
  void requestOk() {
    request();
    ASSERT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
    pedal->clearReceived();
    dialogs.messages.clear();
    dialogs.confirmations.clear();
  }
  Bytes received() const { return pedal->received(); }
  // QStringList::contains matches whole log lines exactly, not substrings.
  bool logHas(const QString& line) const { return logLines().contains(line); }

  std::shared_ptr<EmulatedPedal> pedal;
  PanelWindow* panel = nullptr;
};

// Firmware and algorithm to put in the pedal, the label text and first log line expected, whether
// the upgrade message must appear, and the expected last log line.
struct VersionCase {
  std::uint8_t firmware;
  std::uint16_t algorithm;
  const char* label;
  bool upgrade;
  const char* compatibility;
};

TEST_F(ReadoutTest, RequestShowsVersionsAndEnablesTheCommands) {
  // The two cases differ only in firmware: 6 expects no dialog, while 5 with the same algorithm
  // expects the upgrade message. Both still log the compatible line.
  const VersionCase cases[] = {
      {6, 0x0008, "Firmware Version: 06", false, "Firmware and Algorithm are compatible"},
      {5, 0x0008, "Firmware Version: 05", true, "Firmware and Algorithm are compatible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    pedal->state().firmwareVersion = c.firmware;
    pedal->state().algorithmVersion = c.algorithm;
    // Cleared per case, so the firmware 6 case is not judged on messages left from earlier.
    dialogs.messages.clear();
    request();
    const Bytes wire = received();
    ASSERT_GE(wire.size(), 2u);
    // Only the first two bytes are compared: after a readout the editor may write values back, as
    // the next test shows.
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 2), (Bytes{0x02, 0x00}));
    EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), c.label);
    EXPECT_TRUE(logHas(c.label));
    // The algorithm is logged as four zero-padded hex digits, e.g. 0x0008 gives "Algorithm
    // version: 0008".
    EXPECT_TRUE(logHas(QStringLiteral("Algorithm version: %1").arg(c.algorithm, 4, 16, QChar('0'))));
    EXPECT_TRUE(logHas("Effect Number: 01"));
    EXPECT_EQ(logLines().last(), c.compatibility);
    if (c.upgrade)
      EXPECT_EQ(dialogs.messages, QStringList{"A firmware upgrade is required to use the new features. Please "
                                              "upgrade to Firmware 6"});
    else
      EXPECT_TRUE(dialogs.messages.isEmpty());
    // These commands, the MIDI menu and the tuning upload are enabled by a successful readout;
    // ShortReplyChangesNothing expects them disabled before one.
    for (QPushButton* b : {findWidget<QPushButton>(main, "assignButton"), findWidget<QPushButton>(main, "saveParametersButton"), findWidget<QPushButton>(main, "setFootswitchModeButton"), findWidget<QPushButton>(main, "setTuningButton")})
      EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(findWidget<QMenu>(main, "midiMenu")->menuAction()->isEnabled());
    EXPECT_TRUE(findWidget<QAction>(main, "uploadTuningDataAction")->isEnabled());
  }
}

TEST_F(ReadoutTest, RequestPutsThePedalsStateOnThePanel) {
  auto& s = pedal->state();
  // The footswitch code is short-press bit times 2 plus long-press bit (see FootswitchModeBytes):
  // 3 = 1*2 + 1, so short press changes preset and long press bypasses.
  s.footswitchCode = 3;
  s.tuningIndex = 2;
  // Five entries for slots One, Two, Three, Four and Remote, in the order of the loop below. Slots
  // with flag 1 name a parameter address; Remote's 0xFFFD is expected to show as "Preset".
  s.assignedFlags = {1, 0, 1, 0, 1};
  s.assignedAddresses = {address(ParameterIndex::WaveClip), 0xFFFF, address(ParameterIndex::HighNotesCut), 0xFFFF,
                         0xFFFD};
  // Pitch 0x00455558 is expected to show as step "+1", and Dry 0x00400000 as the dial angle
  // levelToAngle gives for it.
  s.parameterMemory[address(ParameterIndex::HarmonicPitch)] = 0x00455558;
  s.parameterMemory[address(ParameterIndex::Dry)] = 0x00400000;
  request();
  EXPECT_TRUE(logHas("Footswitch Mode: 3"));
  EXPECT_TRUE(logHas("Current Tuning: 2"));
  EXPECT_TRUE(findWidget<QRadioButton>(panel, "shortPressChangePresetButton")->isChecked());
  EXPECT_TRUE(findWidget<QRadioButton>(panel, "longPressBypassButton")->isChecked());
  EXPECT_EQ(app->controller().settings().footswitchMode, 3);
  EXPECT_EQ(findWidget<QComboBox>(panel, "tuningBox")->currentIndex(), 2);
  EXPECT_EQ(app->controller().settings().tuning, 2);
  EXPECT_EQ(findWidget<QComboBox>(panel, "controlOneBox")->currentText(), "Wave Clip");
  EXPECT_EQ(findWidget<QComboBox>(panel, "controlThreeBox")->currentText(), "High Notes Cut");
  EXPECT_EQ(findWidget<QComboBox>(panel, "remoteBox")->currentText(), "Preset");
  for (auto [slot, assigned] : {std::pair{marrowen::ControlSlot::One, true}, {marrowen::ControlSlot::Two, false},
                                {marrowen::ControlSlot::Three, true}, {marrowen::ControlSlot::Four, false},
                                {marrowen::ControlSlot::Remote, true}})
    EXPECT_EQ(app->controller().settings().controlAssigned(slot), assigned);
  EXPECT_TRUE(app->controller().settings().parameters.assignableOf(ParameterIndex::WaveClip).isAssigned);
  EXPECT_TRUE(app->controller().settings().parameters.assignableOf(ParameterIndex::HighNotesCut).isAssigned);
  // Input Level is in no slot, so it is the negative case beside the two assigned parameters.
  EXPECT_FALSE(app->controller().settings().parameters.assignableOf(ParameterIndex::InputLevel).isAssigned);
  EXPECT_EQ(findWidget<QComboBox>(panel, "pitchStepBox")->currentText(), "+1");
  EXPECT_EQ(findWidget<DialWidget>(panel, "dryDial")->angle(), marrowen::levelToAngle(0x00400000, marrowen::kLevelFullScale));
  // The changed controls wrote exactly the values read back to the pedal.
  const Bytes pitchWrite = {0x01, 0x00, static_cast<std::uint8_t>(address(ParameterIndex::HarmonicPitch)),
                            0x00, 0x45, 0x55, 0x58};
  // The expected write is 0x01 0x00, the low byte of the pitch address, then the value in four
  // big-endian bytes: 0x00455558 gives 00 45 55 58. std::search accepts it anywhere in the traffic
  // after the request.
  const Bytes wire = received();
  EXPECT_NE(std::search(wire.begin(), wire.end(), pitchWrite.begin(), pitchWrite.end()), wire.end());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ReadoutTest, ShortReplyChangesNothing) {
  pedal->state().tuningIndex = 3;
  pedal->state().footswitchCode = 1;
  // Only 40 of the reply's entries arrive, and the message names that count through
  // incompleteReplyMessage(40).
  pedal->replyFaults().shortReplyEntries = 40;
  const QString labelBefore = findWidget<QLabel>(main, "firmwareVersionLabel")->text();
  request();
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(marrowen::incompleteReplyMessage(40))});
  // Only the request went out: a refused reply triggers no write-back.
  EXPECT_EQ(received(), (Bytes{0x02, 0x00}));
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), labelBefore);
  // The pedal holds tuning 3 and footswitch code 1, but the panel keeps its earlier state: tuning
  // 0 and long press on change preset.
  EXPECT_EQ(findWidget<QComboBox>(panel, "tuningBox")->currentIndex(), 0);
  EXPECT_TRUE(findWidget<QRadioButton>(panel, "longPressChangePresetButton")->isChecked());
  EXPECT_FALSE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
  EXPECT_FALSE(findWidget<QMenu>(main, "midiMenu")->menuAction()->isEnabled());
}

// Decimal lines, as the pedal sends its replies.
Bytes wireLines(const Bytes& entries) {
  // Each entry becomes its decimal text plus CR LF, e.g. {6, 255} gives "6\r\n255\r\n", eight
  // bytes.
  std::string text;
  for (std::uint8_t e : entries) text += std::to_string(e) + "\r\n";
  return {text.begin(), text.end()};
}

// A reply no pedal sends changes nothing on screen or in the pedal: the player sees why,
// and the pedal gets nothing after the request (the next Request goes out alone).
TEST_F(ReadoutTest, ARefusedReplyChangesNothingAndWritesNothing) {
  // name labels the trace, fault spoils the emulated pedal, and why is the text expected inside
  // the message's parentheses.
  struct Case {
    const char* name;
    std::function<void(EmulatedPedal&)> fault;
    const char* why;
  };
  // The first two cases send the wrong number of lines. The rest send a whole reply with one value
  // out of range, so the refusal there rests on the value alone.
  const Case cases[] = {
      {"noise of 90 lines",
       [](EmulatedPedal& p) {
         Bytes noise;
         // 90 values of i*37 % 251, each below 251 so it fits a byte: 90 lines against the 81
         // expected.
         for (int i = 0; i < 90; ++i) noise.push_back(static_cast<std::uint8_t>(i * 37 % 251));
         p.replyFaults().noise = wireLines(noise);
       },
       "it held 90 entries instead of 81"},
      {"82 lines",
       [](EmulatedPedal& p) {
         // A valid state's entries with one more line appended make 82 lines.
         Bytes entries = p.stateEntries();
         entries.push_back(4);
         p.replyFaults().noise = wireLines(entries);
       },
       "it held 82 entries instead of 81"},
      {"firmware 4 (a whole reply would ask for an upgrade)", [](EmulatedPedal& p) { p.state().firmwareVersion = 4; },
       "firmware 04 is not a known firmware"},
      {"algorithm 9", [](EmulatedPedal& p) { p.state().algorithmVersion = 9; },
       "algorithm 0009 is not the algorithm of a carried effect"},
      {"footswitch 4", [](EmulatedPedal& p) { p.state().footswitchCode = 4; },
       "footswitch code 4 is not one of 0 to 3"},
      {"tuning 8", [](EmulatedPedal& p) { p.state().tuningIndex = 8; }, "tuning 8 is not one of 0 to 7"},
  };
  // Values that differ from what the panel shows: a readout would write them back.
  pedal->state().parameterMemory[address(ParameterIndex::Dry)] = 0x00200000;
  // These differ from what the panel shows, so a reply that was wrongly accepted would show up as
  // writes after the request bytes.
  pedal->state().parameterMemory[address(ParameterIndex::HarmonicPitch)] = 0x00455558;
  // Each case starts from this copy with faults reset, so exactly one fault is active per case.
  const marrowen::pedal::PedalState good = pedal->state();
  // Snapshots taken once before all cases: every refused case must leave the panel exactly as it
  // was at the start.
  const auto valuesBefore = app->controller().settings().values();
  const QString labelBefore = findWidget<QLabel>(main, "firmwareVersionLabel")->text();
  const QString pitchBefore = findWidget<QComboBox>(panel, "pitchStepBox")->currentText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pedal->state() = good;
    pedal->replyFaults() = {};
    c.fault(*pedal);
    dialogs.messages.clear();
    // Counting lines first lets the check below search only lines logged by this request.
    const int logBefore = static_cast<int>(logLines().size());
    pedal->clearReceived();
    QTest::mouseClick(findWidget<QPushButton>(main, "requestButton"), Qt::LeftButton);
    // Only the request bytes: nothing is written to the pedal after a refused reply.
    EXPECT_EQ(received(), (Bytes{0x02, 0x00}));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("The pedal's reply did not make sense (%1). Nothing was "
                                                           "changed; please try Request again.")
                                                .arg(QString::fromLatin1(c.why))});
    EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), labelBefore);
    EXPECT_EQ(app->controller().settings().values(), valuesBefore);
    EXPECT_EQ(findWidget<QComboBox>(panel, "pitchStepBox")->currentText(), pitchBefore);
    EXPECT_FALSE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
    const QStringList newLines = logLines().mid(logBefore);
    // A refused reply logs no "Firmware Version: " line, not even for the firmware 4 case.
    EXPECT_FALSE(std::any_of(newLines.begin(), newLines.end(),
                             [](const QString& l) { return l.startsWith("Firmware Version: "); }));
  }
}

// A pedal that stops for 1.5 s after 40 of its 81 lines. The first Request gets 40 lines
// and is refused; a second one half a second later first waits until the line has been
// quiet (the other 41 lines come meanwhile and are dropped), then reads a whole reply.
TEST_F(ReadoutTest, ARetryAfterASplitReplyWaitsForTheLineToGoQuiet) {
  // The first, split reply must not prompt: its only message is the incomplete-reply one.
  pedal->state().firmwareVersion = 5;  // only a whole reply may ask for the upgrade
  pedal->state().tuningIndex = 2;
  pedal->state().parameterMemory[address(ParameterIndex::HarmonicPitch)] = 0x00455558;
  // The pedal goes silent after 40 entries for 1500 ms, then sends the rest.
  pedal->replyFaults().pauseAfterEntries = 40;
  pedal->replyFaults().pauseMs = 1500;
  pedal->clearReceived();
  auto* requestButton = findWidget<QPushButton>(main, "requestButton");
  QTest::mouseClick(requestButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString(marrowen::incompleteReplyMessage(40))});
  EXPECT_EQ(received(), (Bytes{0x02, 0x00}));
  EXPECT_FALSE(findWidget<QPushButton>(main, "assignButton")->isEnabled());

  // 500 ms is well short of pauseMs, so the rest of the first reply is still to come when the
  // second Request is clicked.
  QTest::qWait(500);
  dialogs.messages.clear();
  pedal->clearReceived();
  QTest::mouseClick(requestButton, Qt::LeftButton);
  const Bytes wire = received();
  ASSERT_GE(wire.size(), 2u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 2), (Bytes{0x02, 0x00}));
  // 41 lines of the first reply were dropped: all but the firmware line of a state.
  const Bytes entries = pedal->stateEntries();
  // The entries from index 40 on are the lines the pedal sent after its pause. Their wireLines
  // size is the byte count the discard log line must name, e.g. an entry of 5 counts as the three
  // bytes "5\r\n".
  const Bytes tail(entries.begin() + 40, entries.end());
  EXPECT_TRUE(logHas(QStringLiteral("discarded %1 bytes of an earlier reply").arg(wireLines(tail).size())));
  // Firmware 5 prompts only now, on the whole second reply.
  EXPECT_EQ(dialogs.messages, QStringList{"A firmware upgrade is required to use the new features. Please "
                                          "upgrade to Firmware 6"});
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 05");
  EXPECT_EQ(findWidget<QComboBox>(panel, "tuningBox")->currentIndex(), 2);
  EXPECT_EQ(findWidget<QComboBox>(panel, "pitchStepBox")->currentText(), "+1");
  // Each parameter value in settings must match the pedal's block value, index by index.
  for (int i = 0; i < marrowen::kParameterCount; ++i)
    EXPECT_EQ(app->controller().settings().values()[static_cast<std::size_t>(i)], pedal->blockValue(i)) << i;
  EXPECT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
}

// The answers list declines the first confirmation, so the first click sends nothing. The second
// click is answered yes and sends 0x04, five zero bytes and ten 0xFF bytes: 16 bytes, the length
// the log reports.
TEST_F(ReadoutTest, AssignAllNotAssignedAndDeclining) {
  requestOk();
  dialogs.answers = {false};
  clickButton(main, "assignButton");
  EXPECT_TRUE(received().empty());
  clickButton(main, "assignButton");
  Bytes expected = {0x04, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), 10, 0xFF);
  EXPECT_EQ(received(), expected);
  EXPECT_EQ(dialogs.confirmations, (QStringList{"Upload Assignments?", "Upload Assignments?"}));
  EXPECT_EQ(logLines().mid(logLines().size() - 2),
            (QStringList{"lenght of assign message in bytes: 16", "assign message: 040000000000FFFFFFFFFFFFFFFFFFFF"}));
  EXPECT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
}

// Byte 1 is the short press (1 = change preset) and byte 2 the long press (1 = bypass). The
// pedal's code is byte 1 * 2 + byte 2, e.g. {0x08, 0x01, 0x00} gives 2. No confirmation is asked.
TEST_F(ReadoutTest, FootswitchModeBytes) {
  requestOk();
  struct Case {
    QRadioButton* shortPress;
    QRadioButton* longPress;
    Bytes bytes;
  };
  const Case cases[] = {
      {findWidget<QRadioButton>(panel, "shortPressBypassButton"), findWidget<QRadioButton>(panel, "longPressChangePresetButton"), {0x08, 0x00, 0x00}},
      {findWidget<QRadioButton>(panel, "shortPressChangePresetButton"), findWidget<QRadioButton>(panel, "longPressBypassButton"), {0x08, 0x01, 0x01}},
      {findWidget<QRadioButton>(panel, "shortPressBypassButton"), findWidget<QRadioButton>(panel, "longPressBypassButton"), {0x08, 0x00, 0x01}},
      {findWidget<QRadioButton>(panel, "shortPressChangePresetButton"), findWidget<QRadioButton>(panel, "longPressChangePresetButton"), {0x08, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    c.shortPress->setChecked(true);
    c.longPress->setChecked(true);
    pedal->clearReceived();
    clickButton(main, "setFootswitchModeButton");
    EXPECT_EQ(received(), c.bytes);
    EXPECT_EQ(pedal->state().footswitchCode, c.bytes[1] * 2 + c.bytes[2]);
    EXPECT_TRUE(dialogs.confirmations.isEmpty());
  }
}

// The message is 0x03 followed by five big-endian 4-byte values, 21 bytes in all, the count logged
// after the hex. Typed level 510 stores 0x003FC000, which is 510 × 0x2000.
TEST_F(ReadoutTest, SaveParametersSendsTheFiveAssignableValues) {
  requestOk();
  findWidget<QComboBox>(panel, "tuningBox")->setCurrentIndex(1);
  typeLevel(findWidget<DialWidget>(panel, "inputLevelDial"), 510);
  findWidget<QComboBox>(panel, "pitchStepBox")->setCurrentIndex(12);
  typeLevel(findWidget<DialWidget>(panel, "clipWaveDial"), 0);
  findWidget<QCheckBox>(panel, "dominantNoteCutBox")->setChecked(true);
  findWidget<QCheckBox>(panel, "highNoteCutBox")->setChecked(false);
  pedal->clearReceived();
  // The first Save is declined and sends nothing; the second sends.
  dialogs.answers = {false};
  clickButton(main, "saveParametersButton");
  EXPECT_TRUE(received().empty());
  clickButton(main, "saveParametersButton");
  const Bytes expected = {0x03, 0x00, 0x3F, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(received(), expected);
  EXPECT_EQ(pedal->state().storedSettings, (std::array<std::uint32_t, 5>{0x003FC000, 0x00400000, 0, 1, 0}));
  EXPECT_EQ(logLines().mid(logLines().size() - 2),
            (QStringList{"Store settings message (HEX): 03003FC00000400000000000000000000100000000", "21"}));
  EXPECT_EQ(dialogs.confirmations, (QStringList{"Save Parameters to pedal?", "Save Parameters to pedal?"}));
}

TEST_F(ReadoutTest, SetTuningSendsTuningAndVariation) {
  requestOk();
  struct Case {
    int tuning;
    const char* variation;
    Bytes bytes;
    const char* log;
  };
  // The variation goes out as a signed byte: "-2" becomes 0xFE, which the pedal reads back as int8
  // -2, while "+3" becomes 0x03.
  const Case cases[] = {{1, "-2", {0x09, 0x01, 0xFE}, "Tuning Message: 0901FE"},
                        {7, "+3", {0x09, 0x07, 0x03}, "Tuning Message: 090703"},
                        {0, "0", {0x09, 0x00, 0x00}, "Tuning Message: 090000"}};
  for (const auto& c : cases) {
    findWidget<QComboBox>(panel, "tuningBox")->setCurrentIndex(c.tuning);
    findWidget<QComboBox>(panel, "pitchVariationBox")->setCurrentText(c.variation);
    pedal->clearReceived();
    clickButton(main, "setTuningButton");
    EXPECT_EQ(received(), c.bytes);
    EXPECT_EQ(pedal->state().tuningIndex, c.bytes[1]);
    EXPECT_EQ(pedal->state().pitchVariation, static_cast<std::int8_t>(c.bytes[2]));
    EXPECT_TRUE(logHas(c.log));
  }
  // Declined after the three cases: nothing is sent, and the last log line is still the one from
  // the third case.
  dialogs.answers = {false};
  pedal->clearReceived();
  clickButton(main, "setTuningButton");
  EXPECT_TRUE(received().empty());
  EXPECT_EQ(logLines().last(), "Tuning Message: 090000");
}

TEST_F(ReadoutTest, UploadTuningDataSendsPreambleThenTheTable) {
  requestOk();
  // Declined first: nothing is sent, yet the tuning data has already been logged.
  dialogs.answers = {false};
  chooseMenuItem(main, "uploadTuningDataAction");
  EXPECT_TRUE(received().empty());
  EXPECT_TRUE(logLines().last().startsWith("tuning data: 007FF5ECFF002B70"));
  for (int upload = 0; upload < 2; ++upload) {
    pedal->clearReceived();
    chooseMenuItem(main, "uploadTuningDataAction");
    const Bytes wire = received();
    // Each upload sends 643 bytes: three leading bytes, 0x0D 0x00 0x0E, then the table compared
    // below. It runs twice, so a second upload must send the same bytes.
    ASSERT_EQ(wire.size(), 2u + 641u);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 11), (Bytes{0x0D, 0x00, 0x0E, 0x00, 0x7F, 0xF5, 0xEC, 0xFF, 0x00,
                                                            0x2B, 0x70}));
    EXPECT_EQ(Bytes(wire.end() - 4, wire.end()), (Bytes{0xFF, 0x81, 0x37, 0xC0}));
    EXPECT_EQ(Bytes(wire.begin() + 3, wire.end()),
              Bytes(marrowen::TuningFilterTable.begin(), marrowen::TuningFilterTable.end()));
    EXPECT_EQ(pedal->state().tuningData, Bytes(wire.begin() + 3, wire.end()));
    EXPECT_EQ(logLines().last(), "num_of_bytes: 641");
  }
}

// The item index is the channel code, with item 0 as OMNI: item 10 sends 0x07 0x0A. Two log lines
// follow, the channel text and the message in hex.
TEST_F(ReadoutTest, MidiChannelItems) {
  requestOk();
  struct Case {
    int item;
    const char* text;
    std::uint8_t code;
    const char* message;
  };
  const Case cases[] = {{0, "OMNI", 0x00, "0700"}, {1, "1", 0x01, "0701"}, {10, "10", 0x0A, "070A"},
                        {16, "16", 0x10, "0710"}};
  for (const auto& c : cases) {
    // Starting from 0xEE, a match afterwards shows the command itself set the channel.
    pedal->state().midiChannel = 0xEE;
    pedal->clearReceived();
    findWidget<QMenu>(main, "midiChannelMenu")->actions().at(c.item)->trigger();
    EXPECT_EQ(received(), (Bytes{0x07, c.code}));
    EXPECT_EQ(pedal->state().midiChannel, c.code);
    EXPECT_EQ(logLines().mid(logLines().size() - 2),
              (QStringList{QStringLiteral("Midi channel: ") + c.text, c.message}));
  }
}

TEST_F(ReadoutTest, BusyLinkSendsNothing) {
  requestOk();
  // While this Exchange is held on the link, three commands, Request among them, send nothing and
  // log a line starting "busy: ". It stays held to the end of the test.
  marrowen::PedalLink::Exchange held(app->controller().link());
  findWidget<QMenu>(main, "midiChannelMenu")->actions().at(3)->trigger();
  clickButton(main, "setFootswitchModeButton");
  clickButton(main, "requestButton");
  EXPECT_TRUE(received().empty());
  EXPECT_TRUE(logLines().last().startsWith("busy: "));
}

// The pedal's stored settings and its live values are separate, and a later Request must restore
// the panel from what the pedal holds.
TEST_F(ReadoutTest, EditAssignSaveAndRequestAgainShowsWhatThePedalHolds) {
  requestOk();
  findWidget<QComboBox>(panel, "tuningBox")->setCurrentIndex(1);
  typeLevel(findWidget<DialWidget>(panel, "inputLevelDial"), 510);
  findWidget<QComboBox>(panel, "controlOneBox")->setCurrentIndex(3);  // Wave Clip
  findWidget<QComboBox>(panel, "controlThreeBox")->setCurrentIndex(1);  // Dominant Note Cut
  findWidget<QComboBox>(panel, "remoteBox")->setCurrentIndex(1);   // Bypass
  clickButton(main, "assignButton");
  clickButton(main, "saveParametersButton");
  // Stored after Assign and Save: input level 510 gives 0x003FC000, and index 3 holds 0x00000100.
  EXPECT_EQ(pedal->state().storedSettings[0], 0x003FC000u);
  EXPECT_EQ(pedal->state().storedSettings[3], 0x00000100u);

  // The assignment boxes are cleared here only; a live edit of Input Level changes what
  // the pedal plays but not what it stored.
  findWidget<QComboBox>(panel, "controlOneBox")->setCurrentIndex(0);
  findWidget<QComboBox>(panel, "remoteBox")->setCurrentIndex(0);
  typeLevel(findWidget<DialWidget>(panel, "inputLevelDial"), 167);
  // The pedal's live Input Level after typing 167 must differ from the stored value, so the checks
  // below can tell which one the readout used.
  const std::uint32_t playing = pedal->blockValue(static_cast<int>(ParameterIndex::InputLevel));
  ASSERT_NE(playing, 0x003FC000u);
  {
    // The panel forgets the dial without telling the pedal.
    const QSignalBlocker quiet(findWidget<DialWidget>(panel, "inputLevelDial"));
    // With signals blocked, the dial and the settings change while the pedal hears nothing.
    findWidget<DialWidget>(panel, "inputLevelDial")->setAngle(-135);
    app->controller().settings().parameters.setValue(ParameterIndex::InputLevel, 0);
  }
  request();
  EXPECT_EQ(findWidget<QComboBox>(panel, "controlOneBox")->currentText(), "Wave Clip");
  EXPECT_EQ(findWidget<QComboBox>(panel, "controlThreeBox")->currentText(), "Dominant Note Cut");
  EXPECT_EQ(findWidget<QComboBox>(panel, "remoteBox")->currentText(), "Bypass");
  EXPECT_TRUE(app->controller().settings().parameters.assignableOf(ParameterIndex::WaveClip).isAssigned);
  EXPECT_TRUE(app->controller().settings().parameters.assignableOf(ParameterIndex::DominantNoteCut).isAssigned);
  // The dial shows the live value, not the stored one.
  EXPECT_EQ(findWidget<DialWidget>(panel, "inputLevelDial")->angle(), marrowen::levelToAngle(playing, marrowen::kLevelFullScale));
  // The dial's handler wrote the value of its new position back; panel and pedal agree.
  EXPECT_EQ(app->controller().settings().parameters.value(ParameterIndex::InputLevel),
            pedal->blockValue(static_cast<int>(ParameterIndex::InputLevel)));
  // The live edit did not touch the stored settings.
  EXPECT_EQ(pedal->state().storedSettings[0], 0x003FC000u);
  EXPECT_FALSE(findWidget<QCheckBox>(panel, "dominantNoteCutBox")->isChecked());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Values that include levels no dial angle shows exactly (a dial step is about 3.8
// levels), a Wave value the switch cannot show and a pitch value off the pitch steps.
const std::pair<ParameterIndex, std::uint32_t> kOddValues[] = {
    {ParameterIndex::Dry, 0x00200000},        {ParameterIndex::SubMix, 0x00312000},
    {ParameterIndex::Minus1Oct, 0x00001000},  {ParameterIndex::Minus2Oct, 0x001EE000},
    {ParameterIndex::Wave, 0x00500000},       {ParameterIndex::LowPass, 7},
    {ParameterIndex::FirstHarmonic, 0x007FE000}, {ParameterIndex::InputLevel, 0x003FE000},
    {ParameterIndex::HarmonicPitch, 0x00456789}, {ParameterIndex::WaveClip, 0x00002000},
};

// Ten readouts in a row: after each one the pedal's memory equals the odd values, so the
// write-back sends exactly what was read, with no rounding by dials or switches.
TEST_F(ReadoutTest, TenRequestsLeaveEveryParameterInThePedalAsItWas) {
  auto& memory = pedal->state().parameterMemory;
  for (auto [p, v] : kOddValues) memory[address(p)] = v;
  const auto before = memory;
  for (int round = 0; round < 10; ++round) {
    request();
    ASSERT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled()) << round;
    EXPECT_EQ(pedal->state().parameterMemory, before) << round;
  }
  // Settings hold each odd value exactly, not the nearest value a control can show.
  for (auto [p, v] : kOddValues) EXPECT_EQ(app->controller().settings().value(p), v);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The preset file is built from the odd values and loaded and saved ten times, and it must stay
// byte-identical. Every other parameter is zero through PresetValues{}.
TEST_F(ReadoutTest, TenPresetLoadsAndSavesKeepEveryByteAndThePedalGetsTheLoadedValues) {
  marrowen::PresetValues values{};
  for (auto [p, v] : kOddValues) values[static_cast<std::size_t>(p)] = v;
  const QString file = home.path() + QStringLiteral("/odd.txt");
  writeBytes(file, QByteArray::fromStdString(marrowen::buildPresetFileBytes(values)));
  const QByteArray original = readBytes(file);
  for (int round = 0; round < 10; ++round) {
    // Two file answers each round: one for Load and one for Save, both the same path, so Save
    // overwrites the loaded file.
    dialogs.files = {file, file};
    chooseMenuItem(main, "loadPresetAction");
    chooseMenuItem(main, "savePresetAction");
    EXPECT_EQ(readBytes(file), original) << round;
  }
  for (auto [p, v] : kOddValues) {
    EXPECT_EQ(app->controller().settings().value(p), v);
    // Dials with handlers sent the loaded value itself, never one rounded by the dial (the
    // pitch value is on no pitch step, so its box stays and sends nothing).
    if (p == ParameterIndex::Dry || p == ParameterIndex::InputLevel) {
      // Only Dry and Input Level are checked against the pedal's memory; the loaded value itself
      // must have been written there.
      EXPECT_EQ(pedal->state().parameterMemory[address(p)], v);
    }
  }
}

}  // namespace
