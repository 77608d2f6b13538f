/*
 * A window for turning the pedal's knobs to match a preset. Choosing a preset file fills the
 * Target column, and Start reads the pedal over and over through the hooks. After each read the
 * Now and Turn columns are filled, until every knob matches, the pedal stops answering or the user
 * stops. A single-shot timer drives each read, and each read schedules the next one itself. The
 * flags running_ and reading_ keep a stopped run from going on and a second read from starting
 * while one is under way.
 */
#include "editor/match_knobs_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/dialogs.h"
#include "editor/preset_io.h"
#include "files/preset_folder.h"

namespace {

// Sets the object name and hands the widget back, so a widget can be made and named in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The arrow before the words, so the way shows at a glance.
QString turnCell(const marrowen::KnobReading& r) {
  // A knob needing no turn gets a check mark only when it has a target; with no target the cell
  // shows the turn text alone.
  QString arrow;
  switch (r.turn) {
    case marrowen::Turn::Clockwise: arrow = QStringLiteral("\u21BB "); break;
    case marrowen::Turn::Anticlockwise: arrow = QStringLiteral("\u21BA "); break;
    case marrowen::Turn::FlipOn: arrow = QStringLiteral("\u2191 "); break;
    case marrowen::Turn::FlipOff: arrow = QStringLiteral("\u2193 "); break;
    case marrowen::Turn::None: arrow = r.target.empty() ? QString() : QStringLiteral("\u2713 "); break;
  }
  return arrow + FromStd(marrowen::turnText(r));
}

}  // namespace

MatchKnobsWindow::MatchKnobsWindow(Dialogs& dialogs, MatchKnobsHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("MatchKnobsWindow"));
  setWindowTitle(QStringLiteral("Match Knobs"));
  resize(520, 420);

  presetLabel = named(new QLabel(QStringLiteral("No preset chosen")), "presetLabel");
  chooseButton = named(new QPushButton(QStringLiteral("Choose Preset...")), "chooseButton");
  startButton = named(new QPushButton(QStringLiteral("Start")), "startButton");
  startButton->setEnabled(false);
  // One row per pedal knob and four columns. Column 0 is filled once here with the parameter name
  // found in kParameterBlockOrder at the knob's index; setTarget and showReadings fill the other
  // columns.
  knobTable = named(new QTableWidget(int(marrowen::kPedalKnobs.size()), 4), "knobTable");
  knobTable->setAccessibleName(QStringLiteral("Knobs"));
  knobTable->setHorizontalHeaderLabels(
      {QStringLiteral("Knob"), QStringLiteral("Target"), QStringLiteral("Now"), QStringLiteral("Turn")});
  knobTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  knobTable->verticalHeader()->hide();
  knobTable->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < int(marrowen::kPedalKnobs.size()); ++row)
    knobTable->setItem(row, 0, new QTableWidgetItem(FromStd(std::string(
                                   marrowen::kParameterBlockOrder[std::size_t(marrowen::kPedalKnobs[std::size_t(row)])]))));
  matchSummary = named(new QLabel, "matchSummary");

  // Single-shot, so a slow read can never overlap the next tick: readOnce restarts the timer
  // itself.
  readTimer = new QTimer(this);
  readTimer->setObjectName(QStringLiteral("readTimer"));
  readTimer->setSingleShot(true);
  connect(readTimer, &QTimer::timeout, this, &MatchKnobsWindow::readOnce);

  auto* top = new QHBoxLayout;
  top->addWidget(presetLabel, 1);
  top->addWidget(chooseButton);
  top->addWidget(startButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(knobTable, 1);
  layout->addWidget(matchSummary);

  connect(chooseButton, &QPushButton::clicked, this, &MatchKnobsWindow::choosePreset);
  connect(startButton, &QPushButton::clicked, this, &MatchKnobsWindow::startClicked);
}

void MatchKnobsWindow::choosePreset() {
  // The presetFolders hook may be absent. The first folder is where the dialog opens and the rest
  // go to it as further places; with no folders, value(0) gives an empty start folder.
  const QStringList folders = hooks_.presetFolders ? hooks_.presetFolders() : QStringList();
  const QString chosen = dialogs_.openFile({QStringLiteral("Open Preset File"), folders.value(0), kPresetFilter,
                                            folders.mid(1)});
  if (chosen.isEmpty()) return;
  QString why;
  const std::optional<marrowen::PresetValues> values = readPresetValues(chosen, &why);
  if (!values) {
    dialogs_.message(QStringLiteral("Error loading file: \"%1\": %2.").arg(QDir::toNativeSeparators(chosen), why));
    return;
  }
  QString name = QFileInfo(chosen).fileName();
  // Only a ".txt" ending is dropped from the shown name: "Warm.txt" shows as "Warm", while any
  // other ending stays.
  if (name.endsWith(QLatin1String(".txt"))) name.chop(4);
  setTarget(name, *values);
}

void MatchKnobsWindow::setTarget(const QString& name, const marrowen::ParameterValues& values) {
  // Any run for the old target ends first. The empty reason leaves the summary alone, since the
  // line below replaces it anyway.
  stop(QString());
  target_ = values;
  presetLabel->setText(QStringLiteral("Preset: %1").arg(name));
  startButton->setEnabled(true);
  // The targets show before the first read.
  marrowen::ParameterValues unknown{};
  std::vector<marrowen::KnobReading> readings = marrowen::readKnobs(values, unknown);
  for (marrowen::KnobReading& r : readings) {
    r.now.clear();
    r.turn = marrowen::Turn::None;
  }
  for (int row = 0; row < int(readings.size()); ++row) {
    knobTable->setItem(row, 1, new QTableWidgetItem(FromStd(readings[std::size_t(row)].target)));
    knobTable->setItem(row, 2, new QTableWidgetItem(QString()));
    knobTable->setItem(row, 3, new QTableWidgetItem(QString()));
  }
  matchSummary->setText(QStringLiteral("Press Start, then turn the pedal's knobs as shown."));
}

void MatchKnobsWindow::startClicked() {
  if (running_)
    stop(QStringLiteral("Stopped."));
  else
    start();
}

void MatchKnobsWindow::start() {
  // Start does nothing without a chosen preset, or when a run is already going.
  if (!target_ || running_) return;
  if (!hooks_.connected()) {
    dialogs_.message(QStringLiteral("Connect the pedal first: Match Knobs reads its knobs."));
    return;
  }
  running_ = true;
  reads_ = 0;
  startButton->setText(QStringLiteral("Stop"));
  chooseButton->setEnabled(false);
  matchSummary->setText(QStringLiteral("Reading the pedal's knobs..."));
  // A zero interval makes the first read happen on the next pass of the event loop rather than
  // inside the click.
  readTimer->start(0);
}

void MatchKnobsWindow::stop(const QString& why) {
  readTimer->stop();
  running_ = false;
  startButton->setText(QStringLiteral("Start"));
  chooseButton->setEnabled(true);
  if (!why.isEmpty()) matchSummary->setText(why);
}

void MatchKnobsWindow::readOnce() {
  if (!running_ || reading_) return;
  // Another command is talking to the pedal: this read waits for the next turn.
  if (hooks_.busy()) {
    readTimer->start(kReadPeriodMs);
    return;
  }
  reading_ = true;
  sinceRead_.start();
  const marrowen::StateResult read = hooks_.read();
  reading_ = false;
  if (!running_) return;  // stopped while the read ran
  // A busy answer is not a failure: the run goes on and tries again one full period later.
  if (read.outcome == marrowen::Outcome::Busy) {
    readTimer->start(kReadPeriodMs);
    return;
  }
  if (!read.state) {
    stop(QStringLiteral("Stopped: the pedal stopped answering. %1").arg(FromStd(read.message)));
    return;
  }
  ++reads_;
  const std::vector<marrowen::KnobReading> readings = marrowen::readKnobs(*target_, read.state->parameters.values);
  showReadings(readings);
  if (marrowen::allKnobsMatch(readings)) {
    stop(FromStd(std::string(marrowen::kAllKnobsMatch)));
    return;
  }
  // Reads start about kReadPeriodMs apart, counted from the start of the last read. If the read
  // took 120 ms, the wait is the period less 120 ms. A read longer than the period gives 0, so the
  // next read follows at once.
  readTimer->start(int(std::max<qint64>(0, kReadPeriodMs - sinceRead_.elapsed())));
}

void MatchKnobsWindow::showReadings(const std::vector<marrowen::KnobReading>& readings) {
  int toGo = 0;
  for (int row = 0; row < int(readings.size()); ++row) {
    const marrowen::KnobReading& r = readings[std::size_t(row)];
    const QString cells[3] = {FromStd(r.target), FromStd(r.now), turnCell(r)};
    for (int c = 0; c < 3; ++c) {
      // Cells missing from the table are made here. Text is set only when it changed, so unchanged
      // cells are left as they are.
      QTableWidgetItem* item = knobTable->item(row, c + 1);
      if (!item) knobTable->setItem(row, c + 1, item = new QTableWidgetItem);
      if (item->text() != cells[c]) item->setText(cells[c]);
    }
    toGo += r.matched ? 0 : 1;
  }
  // The singular applies only when exactly one knob is left; 0 gives "0 knobs to set".
  matchSummary->setText(toGo == 1 ? QStringLiteral("1 knob to set") : QStringLiteral("%1 knobs to set").arg(toGo));
}

void MatchKnobsWindow::closeEvent(QCloseEvent* event) {
  // Stopping on close halts the timer, so no reads go on after the window is closed.
  stop(QStringLiteral("Stopped."));
  QWidget::closeEvent(event);
}
