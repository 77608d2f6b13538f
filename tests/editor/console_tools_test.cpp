// The console's EEPROM tools, raw send and coefficient fields against the emulated pedal.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "editor/find_widget.h"
#include "core/hex_text.h"
#include "editor/filter_generator.h"
#include "editor_fixture.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"
#include "recording_dialogs.h"

namespace {

using marrowen::pedal::EmulatedPedal;
using Bytes = std::vector<std::uint8_t>;

// The fixture attaches one pedal before the editor starts, connects through the main window's
// connect action, then empties the pedal's received bytes and the console log, so that each test
// sees only the traffic its own clicks cause.
class ConsoleToolsTest : public EditorFixture {
 protected:
  void SetUp() override {
    // The pedal must be added before startEditor, because the editor is built around the devices
    // already attached.
    pedal = addPedal();
    startEditor();
    console = app->consoleWindow();
    chooseMenuItem(main, "connectAction");
    // Without a connection the console tools would have no pedal to talk to, so the test stops
    // here rather than failing later in a confusing way.
    ASSERT_TRUE((app->controller().state() != ConnectionState::Closed));
    // This comes after the connect so that the connect exchange does not count in any test's
    // expected bytes or log.
    pedal->clearReceived();
    clickButton(console, "clearButton");
    // A pattern that tells every address apart within a byte's range.
    std::vector<std::uint8_t>& rom = pedal->eeprom(0x50);
    // Worked values: address 1 holds 7, address 37 holds 259 mod 256 = 3, and address 256 holds
    // (1792 + 1) mod 256 = 1.
    for (std::size_t a = 0; a < rom.size(); ++a) rom[a] = static_cast<std::uint8_t>(a * 7 + a / 256);
  }

  // What a read of [start, end] lists after its two command lines.
  QStringList listed(std::size_t start, std::size_t end) {
    // The count is inclusive, so start 100 and end 103 give "num of bytes received: 4".
    QStringList lines{QStringLiteral("num of bytes received: %1").arg(end - start + 1)};
    // Each line holds the decimal address, four spaces and the byte as two hex digits, for example
    // "100:    A5". The range 0..16383 gives 16384 lines.
    for (std::size_t a = start; a <= end; ++a)
      lines << QStringLiteral("%1:    %2")
                   .arg(a)
                   .arg(QString::fromStdString(marrowen::hexField(pedal->eeprom(0x50)[a], 2)));
    return lines;
  }

  TemporaryHome home;  // start-up makes the settings folders
  std::shared_ptr<EmulatedPedal> pedal;
  ConsoleWindow* console = nullptr;
};

// The design values of the address fields are 0 and 16383. The log first shows the command length
// "5", then the command in hex. The erase command is 0x0B followed by the two-byte start and end;
// 0x3FFF is 16383, and no EEPROM selector byte is sent.
TEST_F(ConsoleToolsTest, EraseWithTheDesignValuesErasesTheWholeEeprom) {
  findWidget<QPushButton>(console, "eraseEepromButton")->click();
  EXPECT_EQ(logLines(), (QStringList{"5", "0B00003FFF"}));
  EXPECT_EQ(pedal->received(), (Bytes{0x0B, 0x00, 0x00, 0x3F, 0xFF}));
  const std::vector<std::uint8_t>& rom = pedal->eeprom(0x50);
  // std::count returns a signed difference type, so the size is cast to compare. Every byte must
  // read 0xFF after the erase.
  EXPECT_EQ(std::count(rom.begin(), rom.end(), 0xFF), static_cast<long>(rom.size()));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.confirmations,
            QStringList{"Erase the pedal's EEPROM from address 0 to 16383? What it holds there is lost."});
}

// The confirmation still quotes the typed range. A No answer must leave the bytes, the log and the
// EEPROM contents untouched.
TEST_F(ConsoleToolsTest, EraseAnsweredNoSendsNothing) {
  findWidget<QLineEdit>(console, "startAddressField")->setText("100");
  findWidget<QLineEdit>(console, "endAddressField")->setText("199");
  const std::vector<std::uint8_t> before = pedal->eeprom(0x50);
  // The scripted dialogs answer confirmations from this queue, one answer per question.
  dialogs.answers = {false};
  findWidget<QPushButton>(console, "eraseEepromButton")->click();
  EXPECT_EQ(dialogs.confirmations,
            QStringList{"Erase the pedal's EEPROM from address 100 to 199? What it holds there is lost."});
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_TRUE(logLines().isEmpty());
  EXPECT_EQ(pedal->eeprom(0x50), before);
}

// Each address, raw and coefficient field needs an accessible name and a QLabel whose buddy is
// that field. The end field must also be wide enough to show "16383", the largest address, in its
// own font.
TEST_F(ConsoleToolsTest, TheFieldsAreLabelledAndShowTheirWholeText) {
  for (const char* name : {"startAddressField", "endAddressField", "rawAddressField", "rawDataField", "qField", "boostField"}) {
    auto* field = findWidget<QLineEdit>(console, name);
    EXPECT_FALSE(field->accessibleName().isEmpty()) << name;
    bool labelled = false;
    for (QLabel* label : console->findChildren<QLabel*>()) labelled = labelled || label->buddy() == field;
    EXPECT_TRUE(labelled) << name;
  }
  console->show();
  auto* end = findWidget<QLineEdit>(console, "endAddressField");
  // Events are processed after show so the layout has given the field its real width before it is
  // measured.
  QApplication::processEvents();
  EXPECT_GE(end->contentsRect().width(), end->fontMetrics().horizontalAdvance("16383")) << end->width();
}

// The log's accessible text is its lines joined by '\n', so the empty second line still adds a
// separator to the character count.
TEST_F(ConsoleToolsTest, TheLogsAccessibleTextIsItsLines) {
  console->debugLog("first line");
  console->debugLog("");
  console->debugLog("third: 0B00003FFF");
  QAccessibleInterface* log = QAccessible::queryAccessibleInterface(console->log());
  ASSERT_NE(log, nullptr);
  QAccessibleTextInterface* text = log->textInterface();
  ASSERT_NE(text, nullptr);
  const QString joined = logLines().join('\n');
  EXPECT_EQ(text->characterCount(), joined.size());
  EXPECT_EQ(text->text(0, text->characterCount()), joined);
  // text(3, 14) takes the characters from 3 up to but not including 14, which is the 11 that
  // mid(3, 11) gives.
  EXPECT_EQ(text->text(3, 14), joined.mid(3, 11));
  int start = 0, end = 0;
  // A line-boundary query at any offset inside the third line returns that whole line, and its
  // start offset.
  EXPECT_EQ(text->textAtOffset(joined.indexOf("third"), QAccessible::LineBoundary, &start, &end), "third: 0B00003FFF");
  EXPECT_EQ(start, joined.indexOf("third"));
  EXPECT_TRUE(log->state().readOnly);
  clickButton(console, "clearButton");
  // Clearing the log must also empty what assistive tools read.
  EXPECT_EQ(text->characterCount(), 0);
}

// The read command is 0x0C, the EEPROM selector 0x50, then the two-byte start and end. The log
// holds "6", the command in hex, the count line and 16384 data lines. The read must also be marked
// finished on the link afterwards.
TEST_F(ConsoleToolsTest, ReadWithTheDesignValuesListsAllSixteenKilobytes) {
  findWidget<QPushButton>(console, "readEepromButton")->click();
  QStringList expected{"6", "0C5000003FFF"};
  expected << listed(0, 16383);
  EXPECT_EQ(logLines(), expected);
  EXPECT_EQ(pedal->received(), (Bytes{0x0C, 0x50, 0x00, 0x00, 0x3F, 0xFF}));
  EXPECT_FALSE(app->controller().link().eepromReadActive);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Combo index 1 selects EEPROM 0x51. Addresses 100 and 103 are sent as 0x0064 and 0x0067. Only
// byte 100 of that EEPROM is known here, so the last line is checked only by its address prefix.
TEST_F(ConsoleToolsTest, ReadListsFromTheStartAddressOfTheChosenEeprom) {
  findWidget<QLineEdit>(console, "startAddressField")->setText("100");
  findWidget<QLineEdit>(console, "endAddressField")->setText("103");
  findWidget<QComboBox>(console, "i2cAddressBox")->setCurrentIndex(1);
  pedal->eeprom(0x51)[100] = 0xA5;
  findWidget<QPushButton>(console, "readEepromButton")->click();
  EXPECT_EQ(pedal->received(), (Bytes{0x0C, 0x51, 0x00, 0x64, 0x00, 0x67}));
  const QStringList lines = logLines();
  // The seven lines are: the length, the command, the count and four data lines.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"6", "0C5100640067", "num of bytes received: 4"}));
  EXPECT_EQ(lines[3], "100:    A5");
  EXPECT_TRUE(lines[6].startsWith("103:    "));
}

// Addresses are parsed as decimal, so "3FFF" fails the integer check. Out-of-range or reversed
// addresses get the range message. Both the erase and the read buttons must refuse each case with
// exactly one message.
TEST_F(ConsoleToolsTest, BadAddressFieldsSendNothing) {
  struct Case {
    const char* start;
    const char* end;
    QString message;
  };
  const QString range = "The EEPROM addresses run from 0 to 16383 and the end address must not be below the start address.";
  const Case cases[] = {
      {"abc", "16383", "'abc' is not a valid integer value"},
      {"0", "3FFF", "'3FFF' is not a valid integer value"},
      {"0", "16384", range},
      {"200", "100", range},
      {"-1", "10", range},
  };
  for (const Case& c : cases) {
    findWidget<QLineEdit>(console, "startAddressField")->setText(c.start);
    findWidget<QLineEdit>(console, "endAddressField")->setText(c.end);
    for (QPushButton* tool : {findWidget<QPushButton>(console, "eraseEepromButton"), findWidget<QPushButton>(console, "readEepromButton")}) {
      // Messages are cleared before every click so that each click is shown to raise its own
      // single message.
      dialogs.messages.clear();
      tool->click();
      EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.start << ".." << c.end;
    }
  }
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_TRUE(logLines().isEmpty());
  // An erase would have turned these into 0xFF. The pattern puts 0 at address 0 and 7 at address
  // 1.
  EXPECT_EQ(pedal->eeprom(0x50)[0], 0);  // the pattern is still there: nothing was erased
  EXPECT_EQ(pedal->eeprom(0x50)[1], 7);
}

TEST_F(ConsoleToolsTest, SendRefusesTextThatIsNotAnAddressAndDataAndSendsAWellFormedOne) {
  // The design texts "addr" and "data".
  findWidget<QPushButton>(console, "sendButton")->click();
  // The refusal names the expected widths: 4 hex digits of address and 8 of data.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("4 and data of 8 hexadecimal digits")) << dialogs.messages[0].toStdString();
  findWidget<QLineEdit>(console, "rawAddressField")->setText("0012");
  findWidget<QLineEdit>(console, "rawDataField")->setText("0040000");  // one digit short
  findWidget<QPushButton>(console, "sendButton")->click();
  EXPECT_EQ(dialogs.messages.size(), 2);
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_TRUE(logLines().isEmpty());

  findWidget<QLineEdit>(console, "rawDataField")->setText("00400000");
  findWidget<QPushButton>(console, "sendButton")->click();
  // A well-formed send is 0x01, then the two address bytes, then the four data bytes. The emulated
  // pedal stores that data as the parameter at 0x0012.
  EXPECT_EQ(logLines(), QStringList{"01001200400000"});
  EXPECT_EQ(pedal->received(), (Bytes{0x01, 0x00, 0x12, 0x00, 0x40, 0x00, 0x00}));
  EXPECT_EQ(pedal->parameter(0x0012), 0x00400000u);
}

// Until a field is edited, the button uses q 11, boost -6 and A1, whatever the Q field displays.
// Once the Q field reports a finished edit, the log starts with "Q: 2" followed by the table for
// the new values.
TEST_F(ConsoleToolsTest, CalcCoeffRightAfterStartUsesA1Q11AndBoostMinus6UntilAFieldChanges) {
  auto table = [](const marrowen::FilterGeneratorSettings& settings) {
    QStringList lines;
    // A separate ScriptedDialogs keeps the expected table's computation from adding to the
    // fixture's dialogs.
    ScriptedDialogs quiet;
    calcCoefficients(settings, QLocale(), quiet, [&](const QString& s) { lines << s; });
    return lines;
  };
  marrowen::FilterGeneratorSettings a1;
  a1.q = 11;
  a1.boost = -6;
  a1.semitoneOffset = -12;  // A1 is an octave below A2

  EXPECT_EQ(findWidget<QLineEdit>(console, "qField")->text(), "1.41");  // the field shows its design text meanwhile
  findWidget<QPushButton>(console, "coefficientsButton")->click();
  EXPECT_EQ(logLines(), table(a1));

  clickButton(console, "clearButton");
  findWidget<QLineEdit>(console, "qField")->setText("2");
  // setText alone does not emit editingFinished, and the console only takes the Q value when that
  // signal arrives.
  emit findWidget<QLineEdit>(console, "qField")->editingFinished();
  findWidget<QComboBox>(console, "noteBox")->setCurrentIndex(12);  // A2
  findWidget<QPushButton>(console, "coefficientsButton")->click();
  marrowen::FilterGeneratorSettings changed = a1;
  changed.q = 2;
  changed.semitoneOffset = 0;
  // The two tables must differ, or the final comparison could not tell the new settings from the
  // start-up ones.
  ASSERT_NE(table(changed), table(a1));
  QStringList expected{"Q: 2"};
  expected << table(changed);
  EXPECT_EQ(logLines(), expected);
}

}  // namespace
