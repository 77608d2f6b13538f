// The panel's dials as a player meets them: gauges for the pedal's own knobs, live dials
// that turn by a level with Shift or take a typed level, and a refused turn that snaps back.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "core/parameter_model.h"
#include "editor/dial_widget.h"
#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor/switch_widget.h"
#include "editor_fixture.h"

namespace {

using marrowen::ParameterIndex;
using Bytes = std::vector<std::uint8_t>;

// The panel is connected and has already requested the pedal's values. Received bytes and messages
// are cleared so each test sees only its own traffic, and input holds the live Input Level dial.
class PanelDialsTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    panel = app->panelWindow();
    connectAndRequest();
    pedal->clearReceived();
    dialogs.messages.clear();
    input = findWidget<DialWidget>(panel, "inputLevelDial");
  }
  // The raw Input Level the controller stores, which is the value the panel last took.
  std::uint32_t inputValue() const { return app->controller().settings().value(ParameterIndex::InputLevel); }
  // The 7-byte write that a change to Input Level should produce: 0x01, the parameter's 16-bit
  // address high byte first, then the 32-bit value big-endian. For example, 700 << 13 is
  // 0x00578000 and is sent as 00 57 80 00.
  Bytes write(std::uint32_t value) const {
    const std::uint16_t a = app->controller().settings().parameters.address(ParameterIndex::InputLevel);
    return {0x01, std::uint8_t(a >> 8), std::uint8_t(a), std::uint8_t(value >> 24), std::uint8_t(value >> 16),
            std::uint8_t(value >> 8), std::uint8_t(value)};
  }

  // A press on the dial's centre, one move by dy pixels (Shift held when fine), a release.
  void drag(int dy, bool fine = false) {
    const QPoint c = input->centre().toPoint();
    const Qt::KeyboardModifiers mods = fine ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(input, Qt::LeftButton, mods, c);
    // One MouseMove event, with the left button held and the same modifiers, is sent straight to
    // the dial. The dial therefore sees exactly one step of dy pixels between the press and the
    // release.
    QMouseEvent move(QEvent::MouseMove, c + QPoint(0, dy), input->mapToGlobal(c + QPoint(0, dy)), Qt::NoButton,
                     Qt::LeftButton, mods);
    QApplication::sendEvent(input, &move);
    QTest::mouseRelease(input, Qt::LeftButton, mods, c + QPoint(0, dy));
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  PanelWindow* panel = nullptr;
  DialWidget* input = nullptr;
};

// The eight dials that mirror the pedal's own knobs take no focus, ignore a double-click and open
// no level entry. The Wave and Split switches ignore clicks too.
TEST_F(PanelDialsTest, ThePedalsOwnKnobsAreGaugesThatSaySo) {
  for (const char* name : {"dryDial", "minus1OctDial", "subMixDial", "minus2OctDial", "lowPassDial", "highPassDial",
                           "rangeDial", "firstHarmonicDial"}) {
    auto* dial = findWidget<DialWidget>(panel, name);
    EXPECT_TRUE(dial->isIndicator()) << name;
    EXPECT_EQ(dial->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_TRUE(dial->toolTip().startsWith("Shows the pedal's own knob")) << name;
    const int before = dial->angle();
    // A double-click must neither turn a gauge nor create its levelEntry editor, which live dials
    // open this way.
    QTest::mouseDClick(dial, Qt::LeftButton, Qt::NoModifier, dial->centre().toPoint());
    EXPECT_EQ(dial->angle(), before) << name;
    EXPECT_EQ(dial->findChild<QLineEdit*>("levelEntry"), nullptr) << name;
  }
  // The Wave and Split switches show the pedal's switches: lamps that say so, and a
  // click on them changes and sends nothing.
  for (const char* name : {"waveSwitch", "splitSwitch"}) {
    auto* sw = findWidget<SwitchWidget>(panel, name);
    EXPECT_TRUE(sw->isIndicator()) << name;
    EXPECT_EQ(sw->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_TRUE(sw->toolTip().startsWith(QStringLiteral("Shows the pedal's %1 switch").arg(sw->accessibleName())))
        << name;
    const bool on = sw->isChecked();
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(sw->isChecked(), on) << name;
  }
  // Clicking and double-clicking every gauge and switch sent nothing to the pedal.
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_FALSE(input->isIndicator());
  EXPECT_EQ(input->focusPolicy(), Qt::StrongFocus);
  // Values under the dials, the raw level in the tooltip.
  EXPECT_EQ(findWidget<DialWidget>(panel, "dryDial")->valueText(), QString::number(app->controller().settings().value(ParameterIndex::Dry) >> 13));
  EXPECT_EQ(findWidget<DialWidget>(panel, "lowPassDial")->valueText(), QString::number(app->controller().settings().value(ParameterIndex::LowPass)));
  // The raw value as 8 uppercase hex digits, zero-padded. For example, 700 << 13 gives "00578000".
  const QString raw = QStringLiteral("%1").arg(inputValue(), 8, 16, QLatin1Char('0')).toUpper();
  EXPECT_TRUE(input->toolTip().contains(QStringLiteral("Level %1 of 1023 (sent as 0x%2)").arg(inputValue() >> 13).arg(raw)))
      << input->toolTip().toStdString();
}

TEST_F(PanelDialsTest, ShiftTurnsALiveDialByOneLevelAndATypedLevelIsSent) {
  const std::uint32_t start = inputValue() >> 13;
  input->setFocus();
  // Shift+Right adds one level, so the stored value becomes (start + 1) << 13.
  QTest::keyClick(input, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(inputValue(), (start + 1) << 13);
  QTest::keyClick(input, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(input, Qt::Key_Left, Qt::ShiftModifier);
  // One step up and two steps down leave Input Level one level below where it started.
  EXPECT_EQ(inputValue(), (start - 1) << 13);
  EXPECT_EQ(input->valueText(), QString::number(start - 1));
  // Each of the three key steps is sent as its own 7-byte write, 21 bytes in all.
  EXPECT_EQ(pedal->received().size(), 3u * 7u);

  pedal->clearReceived();
  // A double-click on a live dial opens levelEntry, filled in with the current level.
  QTest::mouseDClick(input, Qt::LeftButton, Qt::NoModifier, input->centre().toPoint());
  auto* entry = input->findChild<QLineEdit*>("levelEntry");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isVisible());
  EXPECT_EQ(entry->text(), QString::number(start - 1));
  // Selecting all first makes the typed "700" replace the shown level instead of adding to it.
  entry->selectAll();
  QTest::keyClicks(entry, "700");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_FALSE(entry->isVisible());
  EXPECT_EQ(inputValue(), 700u << 13);
  EXPECT_EQ(pedal->received(), write(700u << 13));
  // The dial's angle follows the typed level, computed the same way as for any level.
  EXPECT_EQ(input->angle(), marrowen::levelToAngle(700u << 13, marrowen::kLevelFullScale));

  // Esc keeps the dial as it is and sends nothing.
  pedal->clearReceived();
  // This reopens the same levelEntry found above. Typing a digit and then pressing Esc must leave
  // Input Level at 700.
  input->openLevelEntry();
  QTest::keyClicks(entry, "5");
  QTest::keyClick(entry, Qt::Key_Escape);
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_EQ(inputValue(), 700u << 13);
}

TEST_F(PanelDialsTest, APressSendsNothingAndADragSendsTheLevelsItMovedBy) {
  typeLevel(input, 500);
  pedal->clearReceived();
  const QPoint c = input->centre().toPoint();
  // Presses and releases with no move, at the centre, to its right and above it, must neither send
  // nor change the level.
  for (QPoint at : {c, c + QPoint(20, 0), c + QPoint(0, -20)}) {
    QTest::mousePress(input, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(input, Qt::LeftButton, Qt::NoModifier, at);
  }
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_EQ(inputValue(), 500u << 13);

  // The cases run in order, and each starts where the one before left the dial. It goes up 10
  // pixels from 500, back down 10 to 500, up 3 with Shift to 503 at one level a pixel, then down
  // 25. Last it goes up 400, which stops at 1023.
  struct Case {
    int dy;
    bool fine;
    std::uint32_t level;
  } cases[] = {{-10, false, 500 + 10 * DialWidget::kLevelsPerPixel},
               {10, false, 500},
               {-3, true, 503},
               {25, false, 503 - 25 * DialWidget::kLevelsPerPixel},
               {-400, false, 1023}};
  for (const Case& c : cases) {
    pedal->clearReceived();
    drag(c.dy, c.fine);
    // Each drag sends exactly one write, carrying the level it ended on, not one write per pixel.
    EXPECT_EQ(pedal->received(), write(c.level << 13)) << c.dy;
    EXPECT_EQ(inputValue(), c.level << 13) << c.dy;
    // The dial rests on the level it sent: its text, and the angle of that level.
    EXPECT_EQ(input->valueText(), QString::number(c.level)) << c.dy;
    EXPECT_EQ(input->angle(), marrowen::levelToAngle(c.level << 13, marrowen::kLevelFullScale)) << c.dy;
  }
}

TEST_F(PanelDialsTest, ARefusedTurnOfAnAssignedDialSnapsBackToThePedalsValue) {
  findWidget<QComboBox>(panel, "controlOneBox")->setCurrentIndex(1);  // Input Level
  clickButton(main, "assignButton");  // the pedal's Control I takes Input Level over
  clickButton(main, "requestButton");
  // The request after assigning reads the assignment back from the pedal, which is what marks
  // Input Level as assigned here.
  ASSERT_TRUE(app->controller().settings().isAssigned(ParameterIndex::InputLevel));
  pedal->clearReceived();
  dialogs.messages.clear();
  const std::uint32_t kept = inputValue();
  const int keptAngle = input->angle();
  // Dragging up 20 pixels would raise the level. Instead it is refused, and the dial returns to
  // the angle it had before.
  drag(-20);
  EXPECT_EQ(dialogs.messages, QStringList{"This parameter is currently assigned and cannot be controlled from here"});
  EXPECT_EQ(input->angle(), keptAngle);
  EXPECT_EQ(inputValue(), kept);
  EXPECT_TRUE(pedal->received().empty());
  // Shift steps and typed levels are refused the same way.
  dialogs.messages.clear();
  QTest::keyClick(input, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(inputValue(), kept);
  EXPECT_TRUE(pedal->received().empty());
}

}  // namespace
