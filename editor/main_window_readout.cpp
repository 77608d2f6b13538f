// Request, assignments, footswitch, store settings, tuning and MIDI: each hands its
// command to the pedal session, and the status bar says what became of it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTime>

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/panel_window.h"

namespace {
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

const CommandNames kRequest{QStringLiteral("Request"), QStringLiteral("Settings read from the pedal")};
const CommandNames kAssign{QStringLiteral("Assign"), QStringLiteral("Assignments sent")};
const CommandNames kFootswitch{QStringLiteral("Set Footswitch Mode"), QStringLiteral("Footswitch mode sent")};
const CommandNames kSaveParameters{QStringLiteral("Save Parameters"), QStringLiteral("Parameters saved on the pedal")};
const CommandNames kSetTuning{QStringLiteral("Set Tuning"), QStringLiteral("Tuning sent")};
const CommandNames kTuningData{QStringLiteral("Upload Tuning Data"), QStringLiteral("Tuning data sent")};
}  // namespace

void MainWindow::noteWaiting(const CommandNames& names) {
  if (!waiting_) beforeWaiting_ = lblOutcome->text();
  waitingFor_ = names;
  lblOutcome->setText(waitingReport(names));
  if (!waiting_) QApplication::setOverrideCursor(Qt::BusyCursor);
  waiting_ = true;
}

void MainWindow::pauseWaiting() {
  // While the player answers a question nothing is on its way yet.
  if (!waiting_) return;
  QApplication::restoreOverrideCursor();
  waiting_ = false;
  lblOutcome->setText(beforeWaiting_);
}

bool MainWindow::showOutcome(const marrowen::CommandResult& result, const CommandNames& names) {
  if (waiting_) QApplication::restoreOverrideCursor();
  waiting_ = false;
  // Commands without a name of their own (live writes, console tools) leave the line as it is.
  const QString report = names.command.isEmpty()
                             ? lblOutcome->text()
                             : commandReport(names, result, app_.link().applicationReplyLimitMs, QTime::currentTime());
  lblOutcome->setText(report);
  if (result.ok()) return true;
  // A lost pedal is reported once, by the connection; the status bar keeps the command's fate.
  if (result.outcome == marrowen::Outcome::LinkFailed && !checkDevicePresent()) {
    if (!names.command.isEmpty()) lblOutcome->setText(report);
    return false;
  }
  // A busy link is noted in the log and the status bar; a declined question needs no answer.
  const bool quiet = result.outcome == marrowen::Outcome::Busy || result.outcome == marrowen::Outcome::Cancelled;
  if (!result.ok() && !quiet && !result.message.empty()) app_.dialogs().message(Text(result.message));
  return result.ok();
}

void MainWindow::showConnectionState() {
  // An answer shown in the status label belongs to the connection it came over.
  lblStatus->setText(QStringLiteral("Status: "));
  if (!app_.session().connected()) {
    lblOutcome->setText(QString::fromLatin1(app_.link().bootloaderMode ? kNoBootloaderHint : kNoPedalHint));
    return;
  }
  const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss "));
  if (menuStartFirmwareUpgrade->isEnabled())
    lblOutcome->setText(stamp + QStringLiteral("Connected to the bootloader: choose Firmware Upgrade > Start Firmware Upgrade"));
  else
    lblOutcome->setText(stamp + QStringLiteral("Connected: click Request to read the pedal's settings"));
}

marrowen::Confirm MainWindow::confirmer() {
  return [this](std::string_view question) {
    const CommandNames names = waitingFor_;
    const bool wasWaiting = waiting_;
    pauseWaiting();
    const bool yes = app_.dialogs().confirm(Text(std::string(question)));
    if (yes && wasWaiting) noteWaiting(names);
    return yes;
  };
}

void MainWindow::btnRequestClick() {
  if (requestDeviceState()) setReadoutCommands(true);
}

bool MainWindow::requestDeviceState() {
  noteWaiting(kRequest);
  const marrowen::StateResult result = app_.session().requestState(app_.settings());
  if (result.state) {
    const marrowen::VersionReadout& versions = result.state->versions;
    lblFirmwareVersion->setText(Text(versions.firmware_label));
    app_.panelWindow()->render();
    if (versions.upgrade_message) app_.dialogs().message(Text(*versions.upgrade_message));
  }
  // The readout counts once its reply was whole, even when a write-back failed after it.
  showOutcome(result, kRequest);
  return result.state.has_value();
}

void MainWindow::btnAssignClick() {
  btnAssign->setEnabled(false);
  noteWaiting(kAssign);
  showOutcome(app_.session().assign(app_.settings(), confirmer()), kAssign);
  btnAssign->setEnabled(true);
  app_.panelWindow()->render();
}

void MainWindow::btnSetFootswitchModeClick() {
  noteWaiting(kFootswitch);
  showOutcome(app_.session().setFootswitch(app_.settings()), kFootswitch);
}

void MainWindow::btnSaveParametersClick() {
  noteWaiting(kSaveParameters);
  showOutcome(app_.session().storeSettings(app_.settings(), confirmer()), kSaveParameters);
}

void MainWindow::btnSetTuningClick() {
  noteWaiting(kSetTuning);
  showOutcome(app_.session().setTuning(app_.settings(), confirmer()), kSetTuning);
}

void MainWindow::menuUploadTuningsDataClick() {
  noteWaiting(kTuningData);
  showOutcome(app_.session().uploadTuningData(confirmer()), kTuningData);
}

void MainWindow::menuMIDIchannelsClickItem(int index) {
  const auto items = marrowen::midiChannelItems();
  if (index < 0 || index >= marrowen::kMidiChannelItemCount) return;
  const QString channel = Text(items[static_cast<std::size_t>(index)]);
  const CommandNames names{QStringLiteral("MIDI channel"), QStringLiteral("MIDI channel %1 set").arg(channel)};
  noteWaiting(names);
  if (showOutcome(app_.session().setMidiChannel(items[static_cast<std::size_t>(index)]), names))
    midiChannelInForce_ = index;
  // The mark stays on the channel the pedal was last set to.
  const QList<QAction*> marks = midiItems_->actions();
  for (int i = 0; i < marks.size(); ++i) marks[i]->setChecked(i == midiChannelInForce_);
}
