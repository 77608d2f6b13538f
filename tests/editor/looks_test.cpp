/*
 * Checks the numbered looks, which are application-wide style sheets. Each valid look must be
 * non-empty and unlike the others, and must name every widget kind the editor uses. It must apply
 * without Qt warnings and keep text, dials and switches readable. The tests also cover the look
 * menu, and saving and restoring the chosen look across starts. Warnings are caught by a
 * process-wide message handler that a WarningRecorder installs for its lifetime. Each SampleWindow
 * is polished and painted under the current sheet, so parse and drawing problems surface while a
 * recorder is listening.
 */
#include "editor/looks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dial_widget.h"
#include "editor/switch_widget.h"
#include "editor/user_settings.h"
#include "recording_dialogs.h"

namespace {

// Collects every message above debug and info level while a recorder is installed; each recorder's
// constructor empties it first.
QStringList g_warnings;
// The handler that was active before the recorder, kept so messages still reach it and so the
// destructor can put it back.
QtMessageHandler g_previous = nullptr;

// Forwards every message, recorded or not, to the previous handler, so the normal Qt output is not
// lost during a test.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The offscreen platform's own notes are no concern of the looks.
  if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("propagateSizeHints")) g_warnings << text;
  if (g_previous) g_previous(type, context, text);
}

// Records the warnings Qt prints while it is alive.
struct WarningRecorder {
  // Each test scopes its recorders so only one lives at a time: a second one would overwrite
  // g_previous with recordMessage itself.
  WarningRecorder() {
    g_warnings.clear();
    g_previous = qInstallMessageHandler(recordMessage);
  }
  ~WarningRecorder() { qInstallMessageHandler(g_previous); }
};

// A window with one of each kind of widget the editor uses, polished under the
// application's current style sheet.
struct SampleWindow {
  // The window owns every widget below through the layouts, so the raw pointers stay valid exactly
  // as long as the SampleWindow does.
  QMainWindow window;
  QLabel* label;
  QLineEdit* edit;
  QPlainTextEdit* log;
  QPushButton* button;
  DialWidget* dial;
  DialWidget* displayOnlyDial;
  SwitchWidget* displayOnlySwitchOff;
  SwitchWidget* displayOnlySwitchOn;
  SampleWindow() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* menu = window.menuBar()->addMenu("Look");
    menu->addAction("0")->setCheckable(true);
    layout->addWidget(label = new QLabel("Dry"));
    layout->addWidget(button = new QPushButton("Request"));
    auto* combo = new QComboBox;
    combo->addItems({"-12", "0", "+12"});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox("Dominant Note Cut"));
    auto* group = new QGroupBox("Control I");
    new QVBoxLayout(group);
    group->layout()->addWidget(new QLineEdit("1.41"));
    layout->addWidget(group);
    layout->addWidget(edit = new QLineEdit("0"));
    layout->addWidget(log = new QPlainTextEdit("log"));
    layout->addWidget(new QProgressBar);
    layout->addWidget(new QDial);
    layout->addWidget(new QListWidget);
    layout->addWidget(dial = new DialWidget);
    layout->addWidget(displayOnlyDial = new DialWidget);
    // Disabled dials and switches stand for display-only controls; their colors are read from the
    // Disabled palette group below.
    displayOnlyDial->setEnabled(false);
    layout->addWidget(displayOnlySwitchOff = new SwitchWidget);
    displayOnlySwitchOff->setEnabled(false);
    layout->addWidget(displayOnlySwitchOn = new SwitchWidget);
    displayOnlySwitchOn->setChecked(true);
    displayOnlySwitchOn->setEnabled(false);
    window.setCentralWidget(central);
    window.resize(300, 600);
    window.show();
    // Polishing each child applies the current style sheet now, so an unparseable rule warns while
    // the recorder is alive, not later.
    for (QWidget* w : window.findChildren<QWidget*>()) w->ensurePolished();
    menu->ensurePolished();
    window.grab();  // paint once, so drawing rules are read too
  }
};

double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // Lighter over darker, each plus 0.05, so argument order does not matter; white on black gives
  // 1.05 / 0.05 = 21, and equal colors give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Looks : public ::testing::Test {
 protected:
  // qApp lives for the whole test run, so clearing the sheet here keeps one test's look from
  // reaching the next.
  void TearDown() override { qApp->setStyleSheet(QString()); }
};

}  // namespace

TEST_F(Looks, EveryLookLoadsParsesAndRestylesTheApplication) {
  {
    // The recorder does see a sheet that does not parse.
    WarningRecorder recorder;
    // The missing closing brace proves the recorder does catch Qt's parse warning, so the empty
    // warning lists checked later mean something.
    qApp->setStyleSheet("QWidget { color: red; ");
    SampleWindow sample;
    EXPECT_TRUE(g_warnings.join(" ").contains("Could not parse")) << g_warnings.join("; ").toStdString();
  }
  QStringList seen;
  for (int look = 0; look < kLookCount; ++look) {
    const QString sheet = lookStyleSheet(look);
    ASSERT_FALSE(sheet.isEmpty()) << look;
    EXPECT_FALSE(seen.contains(sheet)) << "look " << look << " repeats another";
    seen << sheet;
    for (const char* kind : {"QMainWindow", "QMenuBar", "QMenu", "QPushButton", "QLabel", "QComboBox",
                             "QCheckBox", "QGroupBox", "QLineEdit", "QPlainTextEdit", "QProgressBar",
                             "QDial", "QAbstractScrollArea", "DialWidget", "SwitchWidget"}) {
      // A kind counts as styled when it is followed by " {", "," or ":", so "QPushButton:hover"
      // covers QPushButton; "QMenuBar {" does not cover QMenu.
      EXPECT_TRUE(sheet.contains(QString(kind) + " {") || sheet.contains(QString(kind) + ",") ||
                  sheet.contains(QString(kind) + ":"))
          << "look " << look << " leaves out " << kind;
    }

    WarningRecorder recorder;
    ASSERT_TRUE(applyLook(look));
    EXPECT_EQ(qApp->styleSheet(), sheet);
    SampleWindow sample;
    EXPECT_TRUE(g_warnings.isEmpty()) << "look " << look << ": " << g_warnings.join("; ").toStdString();

    // Text stays readable on its own background.
    const QPalette labelPalette = sample.label->palette();
    // Label text is compared with the central widget's window color, the background it is drawn
    // on, and must reach at least 4.5 to 1.
    EXPECT_GE(contrast(labelPalette.color(QPalette::WindowText), sample.window.centralWidget()->palette().color(QPalette::Window)), 4.5) << look;
    EXPECT_GE(contrast(sample.edit->palette().color(QPalette::Text), sample.edit->palette().color(QPalette::Base)), 4.5) << look;
    EXPECT_GE(contrast(sample.log->palette().color(QPalette::Text), sample.log->palette().color(QPalette::Base)), 4.5) << look;

    // Dials and switches show their level and state on their own knob and track, the
    // display-only ones (disabled) included.
    for (DialWidget* dial : {sample.dial, sample.displayOnlyDial}) {
      const QPalette& p = dial->palette();
      // A disabled dial is drawn from the Disabled group, so reading the Active one would test
      // colors it never shows.
      const QPalette::ColorGroup state = dial->isEnabled() ? QPalette::Active : QPalette::Disabled;
      EXPECT_GE(contrast(p.color(state, QPalette::ButtonText), p.color(state, QPalette::Button)), 4.5)
          << "look " << look << (dial->isEnabled() ? " dial" : " display-only dial");
    }
    const QPalette& off = sample.displayOnlySwitchOff->palette();
    EXPECT_GE(contrast(off.color(QPalette::Disabled, QPalette::ButtonText), off.color(QPalette::Disabled, QPalette::Button)), 4.5)
        << "look " << look << " display-only switch off";
    const QPalette& on = sample.displayOnlySwitchOn->palette();
    // A switch that is on is drawn with highlight colors, so those are what must contrast when it
    // is display-only.
    EXPECT_GE(contrast(on.color(QPalette::Disabled, QPalette::HighlightedText), on.color(QPalette::Disabled, QPalette::Highlight)), 4.5)
        << "look " << look << " display-only switch on";
  }
}

// rgb() drops alpha, so colors that differ only in transparency count as one background; at least
// six distinct ones must appear across all looks.
TEST_F(Looks, LooksDifferInWhatTheWindowsShow) {
  QSet<QRgb> backgrounds;
  for (int look = 0; look < kLookCount; ++look) {
    ASSERT_TRUE(applyLook(look));
    SampleWindow sample;
    backgrounds.insert(sample.window.centralWidget()->palette().color(QPalette::Window).rgb());
  }
  EXPECT_GE(backgrounds.size(), 6);
}

TEST_F(Looks, UnknownNumbersChangeNothing) {
  // Applying look 4 first means each failing number must leave a real sheet in place, not merely
  // an empty one.
  ASSERT_TRUE(applyLook(4));
  for (int look : {8, 9, -1, 100}) {
    EXPECT_TRUE(lookStyleSheet(look).isEmpty()) << look;
    EXPECT_FALSE(applyLook(look)) << look;
    EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(4)) << look;
  }
}

TEST_F(Looks, MenuOffersZeroToSixAndReportsTheChoice) {
  QMenu lookMenu("Look");
  QList<int> chosen;
  // The callback receives the look number of whichever item fires; chosen keeps the order of the
  // calls.
  buildLookMenu(&lookMenu, [&](int look) { chosen << look; });
  QStringList texts;
  for (QAction* item : lookMenu.actions()) texts << item->text();
  EXPECT_EQ(texts, QStringList({"0", "1", "2", "3", "4", "5", "6"}));
  lookMenu.actions()[3]->trigger();
  lookMenu.actions()[0]->trigger();
  EXPECT_EQ(chosen, QList<int>({3, 0}));
}

TEST_F(Looks, ChoosingALookAppliesItAndKeepsItForTheNextStart) {
  // TemporaryHome gives the settings a fresh location, and startUp runs before styleFile is read.
  TemporaryHome home;
  RecordingDialogs dialogs;
  UserSettings settings;
  settings.startUp();
  chooseLook(5, settings, dialogs);
  EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(5));
  QFile style(settings.styleFile());
  ASSERT_TRUE(style.open(QIODevice::ReadOnly));
  // The saved choice is just the look's number as text, with no newline.
  EXPECT_EQ(style.readAll(), "5");
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Looks, StartupAppliesTheSavedLook) {
  // An expected value of -1 means applySavedLook must leave the sheet it finds; a saved 7 is
  // applied even though the menu stops at 6.
  struct Case { const char* name; const char* style; int expected; } cases[] = {
      {"no style.txt", nullptr, 0},
      {"seven, which the menu does not offer", "7", 7},
      {"nine keeps the current look", "9", -1},
      {"not a number falls back to look 0", "abc", 0},
  };
  for (const auto& c : cases) {
    TemporaryHome home;
    UserSettings settings;
    settings.startUp();
    if (c.style) {
      QFile f(settings.styleFile());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.style);
    }
    // Starting each case from an empty sheet is what lets the "9" case show that nothing was
    // applied.
    qApp->setStyleSheet(QString());
    applySavedLook(settings);
    EXPECT_EQ(qApp->styleSheet(), c.expected < 0 ? QString() : lookStyleSheet(c.expected)) << c.name;
  }
}
