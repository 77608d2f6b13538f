// What the main window tells the player: the outcome of each command with its time, the
// busy state while the pedal is awaited, what to do while no pedal is connected, and the
// check marks of the MIDI channel and the look in force.
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "editor/command_report.h"
#include "editor/find_widget.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <functional>
#include "editor/panel_window.h"
#include "editor/dial_widget.h"
#include "editor_fixture.h"

namespace {

using marrowen::CommandResult;
using marrowen::Outcome;

// Each row fixes one sentence: an Ok result gives the second name, any other outcome the command's
// own name and a reason. The limit is given in seconds, 2000 ms as 2 s and 1500 ms as 1.5 s, and
// the result's details never appear.
TEST(CommandReport, SaysWhatBecameOfACommandInPlainWords) {
  const CommandNames request{"Request", "Settings read from the pedal"};
  const CommandNames assign{"Assign", "Assignments sent"};
  const QTime at(14, 2, 11);
  struct Case {
    CommandNames names;
    Outcome outcome;
    int limitMs;
    const char* expected;
  } cases[] = {
      {assign, Outcome::Ok, 2000, "14:02:11 Assignments sent"},
      {request, Outcome::Timeout, 2000, "14:02:11 Request failed: no answer within 2 s"},
      {request, Outcome::Timeout, 1500, "14:02:11 Request failed: no answer within 1.5 s"},
      {request, Outcome::LinkFailed, 2000, "14:02:11 Request failed: the link to the pedal failed"},
      {request, Outcome::BadReply, 2000, "14:02:11 Request failed: the pedal's answer could not be used"},
      {assign, Outcome::Busy, 2000, "14:02:11 Assign not sent: the pedal is busy with another command"},
      {assign, Outcome::Cancelled, 2000, "14:02:11 Assign cancelled: nothing was sent"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(commandReport(c.names, CommandResult{c.outcome, "details"}, c.limitMs, at), c.expected);
}

// Each test starts with one default emulated pedal and the editor running but not yet connected.
class StatusBarTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
  }
  QString status() const { return findWidget<QLabel>(main, "outcomeLabel")->text(); }
  // Returns the texts of the checked items of a menu, in menu order.
  QStringList checked(const char* menu) const {
    QStringList marks;
    for (QAction* item : findWidget<QMenu>(main, menu)->actions())
      if (item->isChecked()) marks << item->text();
    return marks;
  }
  // "HH:MM:SS " followed by the text.
  static QRegularExpression stamped(const QString& text) {
    // The text is escaped, so signs such as the dots of "..." or the plus of "+3" match only
    // themselves, and the anchors let nothing else stand in the label; "14:02:11 Tuning sent"
    // matches stamped("Tuning sent").
    return QRegularExpression("^\\d\\d:\\d\\d:\\d\\d " + QRegularExpression::escape(text) + "$");
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
};

TEST_F(StatusBarTest, EachCommandReportsItsOutcomeWithTheTime) {
  // Before Connect the status line gives the hint of what to do with no pedal connected.
  EXPECT_EQ(status(), kNoPedalHint);
  chooseMenuItem(main, "connectAction");
  EXPECT_TRUE(stamped("Connected: click Request to read the pedal's settings").match(status()).hasMatch()) << status().toStdString();

  struct Step {
    const char* button;
    const char* report;
  } steps[] = {
      {"requestButton", "Settings read from the pedal"},
      {"assignButton", "Assignments sent"},
      {"saveParametersButton", "Parameters saved on the pedal"},
      {"setTuningButton", "Tuning sent"},
      {"setFootswitchModeButton", "Footswitch mode sent"},
  };
  for (const Step& step : steps) {
    findWidget<QPushButton>(main, step.button)->click();
    EXPECT_TRUE(stamped(step.report).match(status()).hasMatch()) << step.button << ": " << status().toStdString();
  }
  // Only the next confirmation is answered No; once the queue is empty the scripted dialogs answer
  // Yes again.
  dialogs.answers = {false};
  findWidget<QPushButton>(main, "assignButton")->click();
  EXPECT_TRUE(stamped("Assign cancelled: nothing was sent").match(status()).hasMatch()) << status().toStdString();
}

TEST_F(StatusBarTest, TheStatusBarSaysTheCommandWaitsAndTheCursorIsBusyMeanwhile) {
  chooseMenuItem(main, "connectAction");
  QString during;
  bool busyCursor = false;
  // A zero-delay timer fires only once an event loop runs; the checks below hold only if it fires
  // while the request still awaits the pedal.
  QTimer::singleShot(0, main, [&] {
    during = status();
    busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  });
  findWidget<QPushButton>(main, "requestButton")->click();
  EXPECT_EQ(during, "Request: waiting for the pedal...");
  EXPECT_TRUE(busyCursor);
  // Once the command is over, the busy cursor is taken away again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StatusBarTest, NothingWaitsWhileAQuestionIsOpen) {
  connectAndRequest();
  struct Case {
    std::function<void()> start;
    const char* done;
    const char* cancelled;
  } cases[] = {
      {[&] { clickButton(main, "saveParametersButton"); }, "Parameters saved on the pedal",
       "Save Parameters cancelled: nothing was sent"},
      {[&] { clickButton(main, "setTuningButton"); }, "Tuning sent", "Set Tuning cancelled: nothing was sent"},
      {[&] { chooseMenuItem(main, "uploadTuningDataAction"); }, "Tuning data sent",
       "Upload Tuning Data cancelled: nothing was sent"},
  };
  // Each command is run twice, first answered No, then Yes, so both outcomes are checked from the
  // same starting status.
  for (const Case& c : cases) {
    for (const bool yes : {false, true}) {
      const QString before = status();
      QStringList whileAsked;
      // These start true, so a question that never opens leaves them true and the checks below
      // fail.
      bool busyWhileAsked = true;
      bool sentWhileAsked = true;
      dialogs.answers = {yes};
      dialogs.onQuestion = [&] {
        whileAsked << status();
        busyWhileAsked = QApplication::overrideCursor() != nullptr;
        sentWhileAsked = !pedal->received().empty();
      };
      pedal->clearReceived();
      c.start();
      // The callback captures this iteration's locals by reference, so it is dropped before they
      // go out of scope.
      dialogs.onQuestion = nullptr;
      EXPECT_EQ(whileAsked, QStringList{before}) << c.done;
      EXPECT_FALSE(busyWhileAsked) << c.done;
      EXPECT_FALSE(sentWhileAsked) << c.done;
      // On No nothing reaches the pedal; on Yes the command is sent after the question closes.
      EXPECT_EQ(pedal->received().empty(), !yes) << c.done;
      EXPECT_TRUE(stamped(yes ? c.done : c.cancelled).match(status()).hasMatch()) << status().toStdString();
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
  }
}

TEST_F(StatusBarTest, EachLiveChangeIsNamedWithItsValueInTheStatusLineAndTheLog) {
  connectAndRequest();
  PanelWindow* panel = app->panelWindow();
  findWidget<QComboBox>(panel, "tuningBox")->setCurrentIndex(1);
  // Each case changes one panel control; the status line and the log name the control, its new
  // value and "sent", e.g. End drives the Wave Clip dial to 1023.
  struct Case {
    std::function<void()> change;
    const char* said;
  } cases[] = {
      {[&] { typeLevel(findWidget<DialWidget>(panel, "inputLevelDial"), 612); }, "Input Level 612 sent"},
      {[&] { QTest::keyClick(findWidget<DialWidget>(panel, "clipWaveDial"), Qt::Key_End); }, "Wave Clip 1023 sent"},
      {[&] { findWidget<QComboBox>(panel, "pitchStepBox")->setCurrentText("+3"); }, "1st Harmonic Pitch +3 sent"},
      {[&] { findWidget<QCheckBox>(panel, "highNoteCutBox")->click(); }, "High Notes Cut on sent"},
  };
  for (const Case& c : cases) {
    pedal->clearReceived();
    c.change();
    EXPECT_FALSE(pedal->received().empty()) << c.said;
    EXPECT_TRUE(stamped(c.said).match(status()).hasMatch()) << c.said << ": " << status().toStdString();
    // The log gets the same words without the time stamp.
    EXPECT_EQ(logLines().last(), c.said);
  }
}

TEST_F(StatusBarTest, DisconnectClearsTheUploadAnswerAndSaysWhatToDoNext) {
  chooseMenuItem(main, "connectAction");
  clickButton(main, "requestButton");
  // A text is put in the label directly so the reset by Disconnect can be seen.
  findWidget<QLabel>(main, "statusLabel")->setText("Upload complete");
  chooseMenuItem(main, "disconnectAction");
  EXPECT_EQ(findWidget<QLabel>(main, "statusLabel")->text(), "Status: ");
  EXPECT_EQ(status(), kNoPedalHint);
}

TEST_F(StatusBarTest, TheMidiMarkFollowsTheChannelSetOnThePedal) {
  chooseMenuItem(main, "connectAction");
  clickButton(main, "requestButton");
  // The item at index 0 reads OMNI and the one at index 5 reads 5, so the text of each item is the
  // channel it sets.
  QList<QAction*> items = findWidget<QMenu>(main, "midiChannelMenu")->actions();
  // Reading the settings sets no mark; a mark appears only once a channel is chosen from the menu.
  EXPECT_TRUE(checked("midiChannelMenu").isEmpty());
  items[5]->trigger();
  EXPECT_EQ(checked("midiChannelMenu"), QStringList{"5"});
  EXPECT_EQ(pedal->state().midiChannel, 5);
  items[0]->trigger();
  EXPECT_EQ(checked("midiChannelMenu"), QStringList{"OMNI"});
  items[0]->trigger();  // choosing it again keeps the mark
  EXPECT_EQ(checked("midiChannelMenu"), QStringList{"OMNI"});
  // A channel that does not reach the pedal leaves the mark where it was.
  chooseMenuItem(main, "disconnectAction");
  items[9]->trigger();
  EXPECT_EQ(checked("midiChannelMenu"), QStringList{"OMNI"});
}

// The mark starts on Look 0, and choosing the marked item again leaves it marked.
TEST_F(StatusBarTest, TheLookMarkFollowsTheLookInForce) {
  EXPECT_EQ(checked("lookMenu"), QStringList{"0"});
  QList<QAction*> items = findWidget<QMenu>(main, "lookMenu")->actions();
  items[3]->trigger();
  EXPECT_EQ(checked("lookMenu"), QStringList{"3"});
  items[3]->trigger();
  EXPECT_EQ(checked("lookMenu"), QStringList{"3"});
  items[1]->trigger();
  EXPECT_EQ(checked("lookMenu"), QStringList{"1"});
  // This fixture does not clear the style sheet on teardown, so the test does it itself.
  qApp->setStyleSheet(QString());
}

TEST_F(StatusBarTest, QuitClosesTheMainWindowAndAboutNamesTheVersionsAndLicence) {
  // The window is shown first, so its being hidden afterwards proves that Quit closed it.
  main->show();
  // The Quit shortcut is the platform's standard one.
  EXPECT_EQ(action("quitAction")->shortcut(), QKeySequence(QKeySequence::Quit));
  action("aboutAction")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Marrowen Editor 1.5 (file version 1.5.0.0)"));
  // The About message names the running Qt version as qVersion reports it.
  EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Qt ") + qVersion()));
  EXPECT_TRUE(dialogs.messages[0].contains("Licence:"));
  action("quitAction")->trigger();
  EXPECT_FALSE(main->isVisible());
}

TEST_F(StatusBarTest, TheDemoPedalIsNamedInTheTitle) {
  EXPECT_EQ(main->windowTitle(), "Marrowen Editor");
  EditorOptions options;
  options.demo = true;
  options.dialogs = &dialogs;
  options.webVersionCheck = false;
  // The new app replaces the first one and is built with the demo pedal and the same scripted
  // dialogs; the web version check is turned off.
  app = std::make_unique<EditorApp>(options);
  EXPECT_EQ(app->mainWindow()->windowTitle(), "Marrowen Editor (demo pedal)");
}

TEST_F(StatusBarTest, ThePresetDialogsCarryTheirCaptionsAndOpenInOneFolder) {
  // No file is queued, so both dialogs are cancelled; only the requests themselves are checked.
  chooseMenuItem(main, "savePresetAction");
  chooseMenuItem(main, "loadPresetAction");
  ASSERT_EQ(dialogs.fileRequests.size(), 2);
  EXPECT_EQ(dialogs.fileRequests[0].caption, "Save Preset File");
  EXPECT_EQ(dialogs.fileRequests[1].caption, "Open Preset File");
  EXPECT_TRUE(dialogs.fileRequests[0].folder.endsWith("marrowen_mk3_folder/Preset"));
  // Save and Open both open in the same Preset folder.
  EXPECT_EQ(dialogs.fileRequests[1].folder, dialogs.fileRequests[0].folder);
}

}  // namespace
