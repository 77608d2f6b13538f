// Undo and redo of the player's changes and the A/B compare, checked on the bytes the
// pedal receives: going back sends the earlier values exactly, A/B only what differs.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/parameter_model.h"
#include "editor/dial_widget.h"
#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor_fixture.h"

namespace {

using marrowen::ParameterIndex;
using Bytes = std::vector<std::uint8_t>;

class UndoCompareTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    panel = app->panelWindow();
    connectAndRequest();
    input = findWidget<DialWidget>(panel, "inputLevelDial");
    clip = findWidget<DialWidget>(panel, "clipWaveDial");
    pitch = findWidget<QComboBox>(panel, "pitchStepBox");
    pedal->clearReceived();
  }
  std::uint32_t value(ParameterIndex p) const { return app->controller().settings().value(p); }
  // The live write of one parameter, as the pedal receives it.
  Bytes write(ParameterIndex p, std::uint32_t v) const {
    const std::uint16_t a = app->controller().settings().parameters.address(p);
    return {0x01, std::uint8_t(a >> 8), std::uint8_t(a), std::uint8_t(v >> 24), std::uint8_t(v >> 16),
            std::uint8_t(v >> 8), std::uint8_t(v)};
  }
  Bytes writes(std::initializer_list<std::pair<ParameterIndex, std::uint32_t>> list) const {
    Bytes all;
    for (auto [p, v] : list) {
      const Bytes one = write(p, v);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
  Bytes take() {
    Bytes got = pedal->received();
    pedal->clearReceived();
    return got;
  }
  QString status() const { return findWidget<QLabel>(main, "outcomeLabel")->text(); }
  static QRegularExpression stamped(const QString& text) {
    return QRegularExpression("^\\d\\d:\\d\\d:\\d\\d " + QRegularExpression::escape(text) + "$");
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  PanelWindow* panel = nullptr;
  DialWidget* input = nullptr;
  DialWidget* clip = nullptr;
  QComboBox* pitch = nullptr;
};

TEST_F(UndoCompareTest, UndoAndRedoSendTheEarlierValuesExactly) {
  const std::uint32_t readInput = value(ParameterIndex::InputLevel);
  const std::uint32_t readPitch = value(ParameterIndex::HarmonicPitch);
  EXPECT_FALSE(action("undoAction")->isEnabled());  // nothing changed yet
  typeLevel(input, 100);
  typeLevel(input, 300);
  pitch->setCurrentText("+3");
  const std::uint32_t plus3 = value(ParameterIndex::HarmonicPitch);
  ASSERT_NE(plus3, readPitch);
  take();

  struct Step {
    const char* item;
    Bytes sent;
    bool undoAfter;
    bool redoAfter;
  } steps[] = {
      {"undoAction", write(ParameterIndex::HarmonicPitch, readPitch), true, true},
      {"undoAction", write(ParameterIndex::InputLevel, 100u << 13), true, true},
      {"undoAction", write(ParameterIndex::InputLevel, readInput), false, true},
      {"redoAction", write(ParameterIndex::InputLevel, 100u << 13), true, true},
      {"redoAction", write(ParameterIndex::InputLevel, 300u << 13), true, true},
      {"redoAction", write(ParameterIndex::HarmonicPitch, plus3), true, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    ASSERT_TRUE(action(s.item)->isEnabled()) << "step " << n;
    chooseMenuItem(main, s.item);
    EXPECT_EQ(take(), s.sent) << "step " << n << " " << s.item;
    EXPECT_EQ(action("undoAction")->isEnabled(), s.undoAfter) << "step " << n;
    EXPECT_EQ(action("redoAction")->isEnabled(), s.redoAfter) << "step " << n;
  }
  EXPECT_EQ(input->valueText(), "300");
  EXPECT_EQ(pitch->currentText(), "+3");
  EXPECT_TRUE(stamped("Redone: values sent again").match(status()).hasMatch()) << status().toStdString();
  EXPECT_EQ(action("undoAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(action("redoAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

  // A new change after an undo forgets what was undone.
  chooseMenuItem(main, "undoAction");
  typeLevel(clip, 5);
  EXPECT_FALSE(action("redoAction")->isEnabled());
}

TEST_F(UndoCompareTest, ABSendsOnlyWhatDiffersAndSaysWhichPlays) {
  auto* copy = findWidget<QPushButton>(panel, "copyToBButton");
  auto* ab = findWidget<QPushButton>(panel, "abButton");
  EXPECT_FALSE(ab->isEnabled());  // no B yet
  EXPECT_EQ(ab->text(), "Playing A");
  typeLevel(input, 200);
  typeLevel(clip, 40);
  copy->click();  // B: 200 / 40
  EXPECT_TRUE(ab->isEnabled());
  typeLevel(input, 700);
  typeLevel(clip, 900);
  pitch->setCurrentText("-5");  // A differs from B in three parameters
  const std::uint32_t aPitch = value(ParameterIndex::HarmonicPitch);
  take();

  ab->click();
  EXPECT_EQ(ab->text(), "Playing B");
  EXPECT_TRUE(stamped("Playing B").match(status()).hasMatch()) << status().toStdString();
  const std::uint32_t bPitch = value(ParameterIndex::HarmonicPitch);
  EXPECT_EQ(take(), writes({{ParameterIndex::InputLevel, 200u << 13}, {ParameterIndex::WaveClip, 40u << 13},
                            {ParameterIndex::HarmonicPitch, bPitch}}));
  EXPECT_EQ(input->valueText(), "200");
  // Back to A after one change in B: B keeps it, A comes back whole.
  typeLevel(clip, 41);
  take();
  ab->click();
  EXPECT_EQ(ab->text(), "Playing A");
  EXPECT_EQ(take(), writes({{ParameterIndex::InputLevel, 700u << 13}, {ParameterIndex::WaveClip, 900u << 13},
                            {ParameterIndex::HarmonicPitch, aPitch}}));
  // With Input Level the same in A and B, switching sends the other two only.
  typeLevel(input, 200);
  take();
  ab->click();
  EXPECT_EQ(take(), writes({{ParameterIndex::WaveClip, 41u << 13}, {ParameterIndex::HarmonicPitch, bPitch}}));
  // An A/B switch is a change like any other: undo takes it back.
  chooseMenuItem(main, "undoAction");
  EXPECT_EQ(take(), writes({{ParameterIndex::WaveClip, 900u << 13}, {ParameterIndex::HarmonicPitch, aPitch}}));
}

// Ctrl+B switches at once, in the panel and in the main window alike; without a B it
// sends nothing.
TEST_F(UndoCompareTest, CtrlBSwitchesFromThePanelAndTheMainWindow) {
  main->show();
  auto* ab = findWidget<QPushButton>(panel, "abButton");
  auto pressCtrlB = [](QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_B, Qt::ControlModifier);
  };
  pressCtrlB(panel);
  EXPECT_EQ(take(), Bytes());
  EXPECT_EQ(ab->text(), "Playing A");

  typeLevel(input, 200);
  findWidget<QPushButton>(panel, "copyToBButton")->click();  // B: Input Level 200
  typeLevel(input, 700);
  take();
  struct Press {
    QWidget* window;
    const char* playing;
    std::uint32_t inputLevel;
  };
  const Press presses[] = {{panel, "Playing B", 200}, {main, "Playing A", 700}, {main, "Playing B", 200},
                           {panel, "Playing A", 700}};
  for (const Press& p : presses) {
    pressCtrlB(p.window);
    EXPECT_EQ(take(), writes({{ParameterIndex::InputLevel, p.inputLevel << 13}})) << p.window->objectName().toStdString();
    EXPECT_EQ(ab->text(), p.playing);
    EXPECT_EQ(input->valueText(), QString::number(p.inputLevel));
  }
}

}  // namespace
