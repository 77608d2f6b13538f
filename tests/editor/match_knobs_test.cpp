// Match Knobs against an emulated pedal whose own knobs turn between reads.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/preset_file.h"
#include "editor/find_widget.h"
#include "editor/match_knobs_window.h"
#include "editor/user_settings.h"
#include "editor_fixture.h"
#include "file_bytes.h"

namespace {

using marrowen::PresetValues;

// Turns a level of 0 to 1023 into the raw value the pedal holds by shifting it left 13 bits. For
// example, level(1023) is 1023 << 13, which is 0x007FE000.
constexpr std::uint32_t level(int n) { return std::uint32_t(n) << 13; }

// Every test starts with the pedal's Dry, High Pass and Split set away from a saved target preset.
// Every other entry already matches that target.
class MatchKnobsTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    PresetValues target{};
    // The target starts as a copy of the pedal's 15 block values. Only entries 0, 6 and 8 are then
    // changed, so those three are the only knobs the window should flag.
    for (int i = 0; i < 15; ++i) target[std::size_t(i)] = pedal->blockValue(i);
    target[0] = level(1023);  // Dry all the way up
    target[6] = 2;            // High Pass near the start
    target[8] = 1;            // Split on
    // The file goes in the maker folder's Preset path. The test later checks that the choose
    // dialog opened in this file's directory.
    path = UserSettings().makerFolder() + "/marrowen_mk3_folder/Preset/target.txt";
    writeBytes(path, QByteArray::fromStdString(marrowen::buildPresetFileBytes(target)));
    // Once the target file is written, the pedal is moved off it on the same three entries: Dry to
    // 0, High Pass to 16 and Split off.
    pedal->setBlockValue(0, level(0));
    pedal->setBlockValue(6, 16);
    pedal->setBlockValue(8, 0);
  }

  // Fires the menu action, then looks for a visible MatchKnobsWindow among the top-level widgets.
  // It returns null when none is shown, and callers assert on that.
  MatchKnobsWindow* openMatch() {
    action("matchKnobsAction")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<MatchKnobsWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
  }
  // An empty cell gives an empty string instead of a null dereference, so a missing item just
  // fails the comparison.
  QString cell(MatchKnobsWindow* w, int row, int column) const {
    QTableWidgetItem* item = findWidget<QTableWidget>(w, "knobTable")->item(row, column);
    return item ? item->text() : QString();
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  QString path;
};

// Each knob is ticked off as the player reaches it; the pedal receives nothing but state
// requests, a few a second, and the view stops once all match.
TEST_F(MatchKnobsTest, TicksOffEachKnobAsItIsTurnedAndSendsOnlyRequests) {
  action("connectAction")->trigger();
  ASSERT_TRUE(app->controller().pedalConnected());
  MatchKnobsWindow* match = openMatch();
  ASSERT_NE(match, nullptr);
  dialogs.files.push_back(path);
  QTest::mouseClick(findWidget<QPushButton>(match, "chooseButton"), Qt::LeftButton);
  EXPECT_EQ(dialogs.fileRequests.last().folder, QFileInfo(path).path());
  EXPECT_EQ(findWidget<QLabel>(match, "presetLabel")->text(), "Preset: target");
  EXPECT_EQ(cell(match, 0, 1), "4:30");

  // Scripted knob turns that the emulated pedal applies as the reads go on. The test expects Dry
  // and Split to read ok by the third read, and every knob to match by the fourth.
  pedal->state().knobTurns = {{2, 0, level(500)}, {3, 0, level(1015)}, {3, 8, 1}, {4, 6, 2}};
  // Clearing here means the final byte check counts only what the run itself sent.
  pedal->clearReceived();
  QTest::mouseClick(findWidget<QPushButton>(match, "startButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return match->readCount() >= 1; }, 5000));
  // After the first read, column 2 shows the pedal's current Dry position (7:30 for level 0), and
  // column 3 shows which way to move it.
  EXPECT_EQ(cell(match, 0, 2), "7:30");
  EXPECT_EQ(cell(match, 0, 3), QString::fromUtf8("\u21BB turn clockwise"));
  EXPECT_EQ(cell(match, 5, 3), QString::fromUtf8("\u21BA turn anticlockwise"));  // High Pass
  EXPECT_EQ(cell(match, 9, 3), QString::fromUtf8("\u2191 flip to on"));        // Split
  EXPECT_EQ(cell(match, 1, 3), QString::fromUtf8("\u2713 ok"));                 // Sub Mix already there
  // Three knobs differ: Dry, High Pass and Split. Sub Mix in row 1 already matches, so it is not
  // counted.
  EXPECT_EQ(findWidget<QLabel>(match, "matchSummary")->text(), "3 knobs to set");

  ASSERT_TRUE(QTest::qWaitFor([&] { return match->readCount() >= 3; }, 5000));
  EXPECT_EQ(cell(match, 0, 3), QString::fromUtf8("\u2713 ok"));
  EXPECT_EQ(cell(match, 9, 3), QString::fromUtf8("\u2713 ok"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !match->running(); }, 5000));
  EXPECT_EQ(match->readCount(), 4);
  EXPECT_EQ(findWidget<QLabel>(match, "matchSummary")->text(), "All knobs match.");
  EXPECT_EQ(findWidget<QPushButton>(match, "startButton")->text(), "Start");
  std::vector<std::uint8_t> requests;
  // Each read is the two bytes 0x02 0x00. Four reads and no writes give exactly eight bytes.
  for (int i = 0; i < 4; ++i) requests.insert(requests.end(), {0x02, 0x00});
  EXPECT_EQ(pedal->received(), requests);
}

// Start refuses to run without a connection. Once connected, the run stops by itself when the
// replies turn to junk.
TEST_F(MatchKnobsTest, StopsItselfWhenThePedalStopsAnswering) {
  MatchKnobsWindow* match = openMatch();
  ASSERT_NE(match, nullptr);
  dialogs.files.push_back(path);
  QTest::mouseClick(findWidget<QPushButton>(match, "chooseButton"), Qt::LeftButton);
  QTest::mouseClick(findWidget<QPushButton>(match, "startButton"), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages, QStringList{"Connect the pedal first: Match Knobs reads its knobs."});
  EXPECT_FALSE(match->running());

  action("connectAction")->trigger();
  QTest::mouseClick(findWidget<QPushButton>(match, "startButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return match->readCount() >= 1; }, 5000));
  // With noise bytes in every reply, reads stop succeeding. The window must end its run within ten
  // seconds and say why.
  pedal->replyFaults().noise = {'x', 'y'};
  ASSERT_TRUE(QTest::qWaitFor([&] { return !match->running(); }, 10000));
  EXPECT_TRUE(findWidget<QLabel>(match, "matchSummary")->text().startsWith("Stopped: the pedal stopped answering. "))
      << findWidget<QLabel>(match, "matchSummary")->text().toStdString();
  pedal->clearReceived();
  // Two read periods would leave room for at least one more read if the timer were still running,
  // so an empty record shows it really stopped.
  QTest::qWait(2 * MatchKnobsWindow::kReadPeriodMs);
  EXPECT_TRUE(pedal->received().empty()) << "no read after it stopped";
}

}  // namespace
