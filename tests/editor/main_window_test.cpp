/*
 * Checks the editor's main window as it stands after start-up: the text and enabled state of each
 * action and button, and the labels and menus. It also checks that the secondary windows are made
 * only when first asked for, that the Info menu logs the version, and the shortcut that shows the
 * debug console. The debug console tests cover its note picker, scrolling, clearing under a steady
 * stream of lines, and the cap on kept lines. Every test but the last starts an editor through
 * EditorFixture and finds widgets by object name, with dialogs recording the messages and
 * confirmations the editor raises.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "editor/find_widget.h"
#include "editor/firmware_window.h"
#include "editor/panel_window.h"
#include "editor/new_version_window.h"
#include "editor_fixture.h"

namespace {

// Adds nothing to the fixture; the separate name only groups these tests.
class MainWindowTest : public EditorFixture {};

TEST_F(MainWindowTest, SupportSaysWhyItIsOffAndTheDemoSaysItDoesNotCheckForUpdates) {
  startEditor();
  QAction* support = action("supportAction");
  EXPECT_FALSE(support->isEnabled());  // the tests' build has no server
  EXPECT_EQ(support->toolTip(), "This build has no web server set up, so there is no support page to open");
  // The first editor is destroyed before the demo one is built, so only the demo editor is alive
  // while its menu is read.
  app.reset();

  EditorOptions options;
  options.demo = true;
  // The demo editor shares the fixture's recording dialogs, so its messages land in the same
  // place.
  options.dialogs = &dialogs;
  EditorApp demo(options);
  auto* item = demo.mainWindow()->findChild<QAction*>("newVersionAction");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "New version available: not checked in --demo");
}

TEST_F(MainWindowTest, StartUpStatesFollowTheWindowModel) {
  startEditor();
  struct Expected {
    const char* name;
    const char* caption;
    bool enabled;
  };
  // Each row gives an object name, the exact caption and the enabled state at start-up; captions
  // are compared character for character, spaces included.
  const Expected actions[] = {
      {"loadPresetAction", "Load Preset", true},
      {"savePresetAction", "Save Preset", true},
      {"scanAction", "Scan", true},
      {"connectAction", "Connect", true},
      {"disconnectAction", "Disconnect", false},
      {"uploadTuningDataAction", "Upload Tuning Data", false},
      {"upgradeModeAction", "Upgrade Mode", true},
      {"startFirmwareUpgradeAction", "Start Firmware Upgrade", false},
      {"supportAction", "Support", false},
      {"editorVersionAction", "Editor Version:  1.5", false},
      {"newVersionAction", "New version available: not checked", false},
      {"updateNowAction", "Update Now", false},
      {"showUpdateMessageAction", "Show Update Message", true},
      {"serialNumberAction", "Device Serial: ", false},
  };
  for (const Expected& e : actions) {
    QAction* a = action(e.name);
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->text(), QString::fromLatin1(e.caption)) << e.name;
    EXPECT_EQ(a->isEnabled(), e.enabled) << e.name;
  }
  EXPECT_FALSE(action("upgradeModeAction")->isChecked());
  EXPECT_TRUE(action("showUpdateMessageAction")->isCheckable());

  const Expected buttons[] = {
      {"uploadButton", "Upload Selected", false},   {"requestButton", "Request", false},
      {"saveParametersButton", "Save Parameters", false}, {"assignButton", "Assign", false},
      {"setFootswitchModeButton", "Set Footswitch Mode", false}, {"setTuningButton", "Set Tuning", false},
  };
  // Every button in this table starts disabled, with no pedal connected.
  for (const Expected& e : buttons) {
    auto* b = main->findChild<QPushButton*>(QString::fromLatin1(e.name));
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->text(), QString::fromLatin1(e.caption));
    EXPECT_EQ(b->isEnabled(), e.enabled) << e.name;
  }
  EXPECT_EQ(main->findChild<QLabel*>("deviceLabel")->text(), "No device found");
  EXPECT_EQ(main->findChild<QLabel*>("firmwareVersionLabel")->text(), "Device Firmware Version: ");
  EXPECT_EQ(main->findChild<QLabel*>("statusLabel")->text(), "Status: ");
  EXPECT_TRUE(main->findChild<QListWidget*>("effectList")->isEnabled());

  auto* midi = main->findChild<QMenu*>("midiMenu");
  ASSERT_NE(midi, nullptr);
  // The MIDI menu is disabled as a whole through its menu action.
  EXPECT_FALSE(midi->menuAction()->isEnabled());
  QStringList channels;
  for (QAction* a : main->findChild<QMenu*>("midiChannelMenu")->actions()) channels << a->text();
  // Counts 17 entries and checks only the ends, OMNI first and "16" last.
  EXPECT_EQ(channels.size(), 17);
  EXPECT_EQ(channels.first(), "OMNI");
  EXPECT_EQ(channels.last(), "16");
  QStringList looks;
  for (QAction* a : main->findChild<QMenu*>("lookMenu")->actions()) looks << a->text();
  EXPECT_EQ(looks, (QStringList{"0", "1", "2", "3", "4", "5", "6"}));

  EXPECT_EQ(main->windowTitle(), "Marrowen Editor");
  EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, WindowsAreCreatedWithTheirNamesAndCaptions) {
  startEditor();
  // Start-up makes the main window alone; the others come when first needed.
  QStringList made;
  // Collects the existing top-level windows before any accessor below is called, because the
  // accessors create their windows; reversing the order would always find them.
  for (QWidget* window : QApplication::topLevelWidgets()) made << window->objectName();
  for (const char* later : {"formPrint", "formFirmwareUpgrade", "formFXsettings", "newVersionWindow", "downloadDialog"})
    EXPECT_FALSE(made.contains(QLatin1String(later))) << later;
  EXPECT_EQ(app->consoleWindow()->objectName(), "formPrint");
  EXPECT_EQ(app->consoleWindow()->windowTitle(), "Debug Console");
  EXPECT_EQ(app->firmwareWindow()->windowTitle(), "Firmware Upgrade");
  EXPECT_EQ(app->newVersionWindow()->windowTitle(), "New Version");
  EXPECT_EQ(app->panelWindow()->objectName(), "formFXsettings");
  EXPECT_FALSE(app->consoleWindow()->isVisible());
  // Creating the windows on demand adds no line to the console log.
  EXPECT_TRUE(logLines().isEmpty());  // the creation handler logs nothing
}

TEST_F(MainWindowTest, InfoMenuLogsTheVersion) {
  startEditor();
  // Popping the Info menu up and closing it must yield exactly one log line.
  findWidget<QMenu>(main, "infoMenu")->popup(main->pos());
  findWidget<QMenu>(main, "infoMenu")->close();
  EXPECT_EQ(logLines(), QStringList{"current app version: 1.5"});
}

TEST_F(MainWindowTest, CtrlShiftPShowsTheConsoleAlsoWithAltButCtrlPAloneDoesNot) {
  startEditor();
  main->show();
  QWidget* list = main->findChild<QListWidget*>("effectList");
  list->setFocus();
  // Ctrl+P alone must not show the console; adding Shift and Alt does, and plain Ctrl+Shift+P sent
  // to the main window does too.
  QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(app->consoleWindow()->isVisible());
  QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_TRUE(app->consoleWindow()->isVisible());
  app->consoleWindow()->close();
  EXPECT_FALSE(app->consoleWindow()->isVisible());
  QTest::keyClick(main, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(app->consoleWindow()->isVisible());
}

class DebugConsoleTest : public EditorFixture {};

TEST_F(DebugConsoleTest, NotePickerHoldsFortyEightNotesFromA1ToGSharp5) {
  startEditor();
  QStringList notes;
  auto* picker = findWidget<QComboBox>(app->consoleWindow(), "noteBox");
  for (int i = 0; i < picker->count(); ++i) notes << picker->itemText(i);
  ASSERT_EQ(notes.size(), 48);
  // Twelve notes per octave over four octaves gives 48; the octave number rises at C, so with A1
  // at index 0 and C2 at 3, C3 is at 15 and B2 just before it at 14.
  EXPECT_EQ(notes.mid(0, 5), (QStringList{"A1", "A#1", "B1", "C2", "C#2"}));
  EXPECT_EQ(notes[14], "B2");
  EXPECT_EQ(notes[15], "C3");
  EXPECT_EQ(notes.last(), "G#5");
  EXPECT_EQ(findWidget<QComboBox>(app->consoleWindow(), "noteBox")->currentText(), "A1");
}

TEST_F(DebugConsoleTest, ScrollDownUntickedKeepsTheViewAndUpThenNewLineJumpsToTheEnd) {
  startEditor();
  ConsoleWindow* console = app->consoleWindow();
  console->show();
  // Five hundred lines overflow the view, so a first visible line above 0 shows it followed the
  // end.
  for (int i = 0; i < 500; ++i) console->debugLog(QString::number(i));
  LogView* log = console->log();
  EXPECT_TRUE(log->isAtEnd());
  EXPECT_GT(log->firstVisibleLine(), 0);

  findWidget<QCheckBox>(console, "autoScrollBox")->click();  // untick scrollDOWN
  findWidget<QPushButton>(console, "scrollTopButton")->click();
  EXPECT_EQ(log->firstVisibleLine(), 0);
  console->debugLog(QStringLiteral("more"));
  EXPECT_EQ(log->firstVisibleLine(), 0);

  // Ticking the box again does not scroll by itself; only the next debugLog line jumps to the end.
  findWidget<QCheckBox>(console, "autoScrollBox")->click();  // tick again: takes effect at the next line
  EXPECT_EQ(log->firstVisibleLine(), 0);
  console->debugLog(QStringLiteral("last"));
  EXPECT_TRUE(log->isAtEnd());
  EXPECT_EQ(log->line(log->lineCount() - 1), "last");

  // appendLogLine never scrolls, whatever the check box says.
  console->appendLogLine(QStringLiteral("quiet"));  // appends without scrolling
  findWidget<QPushButton>(console, "scrollTopButton")->click();
  console->appendLogLine(QStringLiteral("quiet 2"));
  EXPECT_EQ(log->firstVisibleLine(), 0);
}

TEST_F(DebugConsoleTest, ClearWhileLinesKeepArrivingLeavesOnlyTheNewLines) {
  startEditor();
  ConsoleWindow* console = app->consoleWindow();
  int n = 0;
  QTimer feeder;
  // The timer and the clear click run on one thread, so no line can be logged between the click
  // and reading n; the first kept line is therefore "line clearedAt".
  QObject::connect(&feeder, &QTimer::timeout, [&] { console->debugLog(QStringLiteral("line %1").arg(n++)); });
  feeder.start(1);
  QTest::qWait(30);
  findWidget<QPushButton>(console, "clearButton")->click();
  const int clearedAt = n;
  QTest::qWait(30);
  feeder.stop();
  const QStringList lines = logLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("line %1").arg(clearedAt));
  // Only lines logged after the clear remain, one for each timer tick since then.
  EXPECT_EQ(lines.size(), n - clearedAt);
}

// A bare LogView with no editor is enough to test the cap.
TEST_F(DebugConsoleTest, LogDropsTheOldestTenthBeyondItsCap) {
  LogView view;
  for (int i = 0; i < LogView::kMaxLines + 1; ++i) view.appendLine(QString());
  // The line that passes the cap drops the oldest tenth: if kMaxLines were 1000, 1001 appended
  // lines would leave 901.
  EXPECT_EQ(view.lineCount(), LogView::kMaxLines + 1 - LogView::kMaxLines / 10);
}

}  // namespace
