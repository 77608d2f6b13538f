// Undo and redo of the player's changes and the A/B compare, checked on the bytes the
// pedal receives: going back sends the earlier values exactly, A/B only what differs.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
    main->connectOnClick();
    findWidget<QListWidget>(main, "lstEffects")->setCurrentRow(0);
    main->effectClicked();
    findWidget<QPushButton>(main, "btnRequest")->click();
    panel = app->panelWindow();
    input = findWidget<DialWidget>(panel, "dialInputLevel");
    clip = findWidget<DialWidget>(panel, "dialClipWave");
    pitch = findWidget<QComboBox>(panel, "cmbVariableWavePitch");
    pedal->clearReceived();
  }
  std::uint32_t value(ParameterIndex p) const { return app->settings().value(p); }
  // The live write of one parameter, as the pedal receives it.
  Bytes write(ParameterIndex p, std::uint32_t v) const {
    const std::uint16_t a = app->settings().parameters.address(p);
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

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  PanelWindow* panel = nullptr;
  DialWidget* input = nullptr;
  DialWidget* clip = nullptr;
  QComboBox* pitch = nullptr;
};

TEST_F(UndoCompareTest, UndoAndRedoSendTheEarlierValuesExactly) {
  const std::uint32_t readInput = value(ParameterIndex::InputLevel);
  const std::uint32_t readPitch = value(ParameterIndex::HarmonicPitch);
  typeLevel(input, 100);
  typeLevel(input, 300);
  pitch->setCurrentText("+3");
  const std::uint32_t plus3 = value(ParameterIndex::HarmonicPitch);
  ASSERT_NE(plus3, readPitch);
  take();

  struct Step {
    const char* item;
    Bytes sent;
  } steps[] = {
      {"menuUndo", write(ParameterIndex::HarmonicPitch, readPitch)},
      {"menuUndo", write(ParameterIndex::InputLevel, 100u << 13)},
      {"menuUndo", write(ParameterIndex::InputLevel, readInput)},
      {"menuUndo", {}},  // nothing older
      {"menuRedo", write(ParameterIndex::InputLevel, 100u << 13)},
      {"menuRedo", write(ParameterIndex::InputLevel, 300u << 13)},
      {"menuRedo", write(ParameterIndex::HarmonicPitch, plus3)},
      {"menuRedo", {}},
  };
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    action(s.item)->trigger();
    EXPECT_EQ(take(), s.sent) << "step " << n << " " << s.item;
  }
  EXPECT_EQ(input->valueText(), "300");
  EXPECT_EQ(pitch->currentText(), "+3");
  EXPECT_EQ(action("menuUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(action("menuRedo")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

TEST_F(UndoCompareTest, ABSendsOnlyWhatDiffersAndSaysWhichPlays) {
  auto* copy = findWidget<QPushButton>(panel, "btnCopyToB");
  auto* ab = findWidget<QPushButton>(panel, "btnAB");
  EXPECT_FALSE(ab->isEnabled());  // no B yet
  EXPECT_EQ(ab->text(), "Playing A");
  typeLevel(input, 200);
  typeLevel(clip, 40);
  copy->click();  // B: 200 / 40
  typeLevel(input, 700);
  typeLevel(clip, 900);
  pitch->setCurrentText("-5");  // A differs from B in three parameters
  const std::uint32_t aPitch = value(ParameterIndex::HarmonicPitch);
  take();

  ab->click();
  EXPECT_EQ(ab->text(), "Playing B");
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Playing B$")
                  .match(findWidget<QLabel>(main, "lblOutcome")->text())
                  .hasMatch());
  const std::uint32_t bPitch = value(ParameterIndex::HarmonicPitch);
  EXPECT_EQ(take(), writes({{ParameterIndex::InputLevel, 200u << 13}, {ParameterIndex::WaveClip, 40u << 13},
                            {ParameterIndex::HarmonicPitch, bPitch}}));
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
  action("menuUndo")->trigger();
  EXPECT_EQ(take(), writes({{ParameterIndex::WaveClip, 900u << 13}, {ParameterIndex::HarmonicPitch, aPitch}}));
}

}  // namespace
