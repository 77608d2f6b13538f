// Request, assignments, footswitch, store settings, tuning and MIDI.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/pedal_messages.h"
#include "core/state_readout.h"
#include "core/tuning_table.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/main_window.h"
#include "link/upload_preamble.h"

using marrowen::PedalLink;
using marrowen::PedalMessage;

namespace {

constexpr int kStateReplyPauseMs = 200;
constexpr int kAfterCommandPauseMs = 100;
// Goes ahead of an upload (an algorithm image or the tuning data).

QString Text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

void WriteLog(EditorApp& app, const PedalMessage& message) {
  for (const auto& line : message.log) {
    if (line.scroll)
      app.debugLog(Text(line.text));
    else
      app.appendLogLine(Text(line.text));
  }
}

void Send(PedalLink& link, const PedalMessage& message) {
  link.sendHexCommand(message.text, static_cast<std::uint32_t>(message.byteCount()));
}

void NoteBusy(EditorApp& app, const char* command) {
  app.debugLog(QStringLiteral("busy: the pedal is answering another command; %1 was not sent")
                   .arg(QString::fromLatin1(command)));
}

struct SendOptions {
  bool purgeFirst = false;  // empty the transmit queue before the message
  int pauseAfterMs = 0;     // the pedal's time to take the message, before another may go
};

// Sends one message in an exchange of its own; a busy link sends nothing and says so in
// the log. False when nothing was sent.
bool SendAlone(EditorApp& app, const PedalMessage& message, const char* what, SendOptions options = {}) {
  PedalLink::Exchange exchange(app.link());
  if (!exchange) {
    NoteBusy(app, what);
    return false;
  }
  if (options.purgeFirst) app.transport().purgeTransmit();
  Send(app.link(), message);
  app.host().sleepMs(options.pauseAfterMs);
  return true;
}

}  // namespace

void MainWindow::btnRequestClick() {
  app_.readoutInProgress = true;
  if (requestDeviceState()) setReadoutCommands(true);
  app_.readoutInProgress = false;
}

bool MainWindow::requestDeviceState() {
  PedalLink& link = app_.link();
  {
    PedalLink::Exchange exchange(link);
    if (!exchange) {
      NoteBusy(app_, "Request");
      return false;
    }
    app_.transport().purgeTransmit();
    link.sendHexCommand(marrowen::kStateRequestText,
                        static_cast<std::uint32_t>(marrowen::kStateRequestText.size() / 2));
    app_.host().sleepMs(kStateReplyPauseMs);
    // Anything but a fresh reply would show stale bytes as the pedal's state.
    if (link.readDspReply() != marrowen::ReplyResult::Ok) return false;
  }
  // The exchange is over: the panel's handlers send their live writes below.
  PanelWindow& panel = *app_.panelWindow();
  const marrowen::ReadoutResult result = marrowen::decodeDeviceState(link.replyBytes, panel.parameters);
  if (!result.state) {
    app_.dialogs().message(Text(result.error));
    return false;
  }
  const marrowen::DeviceState& state = *result.state;

  lblFirmwareVersion->setText(Text(state.versions.firmware_label));
  app_.debugLog(Text(state.versions.firmware_label));
  if (state.versions.upgrade_message) app_.dialogs().message(Text(*state.versions.upgrade_message));
  for (const auto& line : state.versions.log) app_.debugLog(Text(line));

  footswitchMode = state.footswitch.mode;
  app_.debugLog(Text(state.footswitch.log));
  if (const auto choice = state.footswitch.choice) {
    (choice->short_press_change_preset ? panel.chkChangePresetShortPress : panel.chkBypassShortPress)
        ->setChecked(true);
    (choice->long_press_bypass ? panel.chkBypassLongPress : panel.chkChangePresetLongPress)->setChecked(true);
  }

  QComboBox* const slotBoxes[marrowen::kControlCount] = {panel.cmbAssignCtrlUNO, panel.cmbAssignCtrlDUE,
                                                     panel.cmbAssignCtrlTRE, panel.cmbAssignCtrlQUATTRO,
                                                     panel.cmbAssignRemote};
  for (int s = 0; s < marrowen::kControlCount; ++s) {
    if (const auto item = state.assignments.items[static_cast<std::size_t>(s)]) slotBoxes[s]->setCurrentIndex(*item);
  }
  for (std::size_t i = 0; i < panel.parameters.assignable.size(); ++i)
    panel.parameters.assignable[i].is_assigned = state.assignments.assigned[i];

  app_.debugLog(Text(state.tuning.log));
  if (state.tuning.item) panel.cmbGuitarTuning->setCurrentIndex(*state.tuning.item);

  panel.parameters.setValues(state.parameters.values);
  for (const auto& line : state.parameters.log) app_.debugLog(Text(line));
  panel.showParameterValues();

  app_.debugLog(Text(state.compatibility_log));
  return true;
}

void MainWindow::btnAssignClick() {
  PanelWindow& panel = *app_.panelWindow();
  const marrowen::SlotItems items = {panel.cmbAssignCtrlUNO->currentIndex(), panel.cmbAssignCtrlDUE->currentIndex(),
                                     panel.cmbAssignCtrlTRE->currentIndex(),
                                     panel.cmbAssignCtrlQUATTRO->currentIndex(),
                                     panel.cmbAssignRemote->currentIndex()};
  const PedalMessage message = marrowen::buildAssignMessage(items, panel.parameters, panel.selectedTuning);
  WriteLog(app_, message);
  if (!app_.dialogs().confirm(Text(marrowen::kAskUploadAssignments))) return;
  btnAssign->setEnabled(false);
  SendAlone(app_, message, "the assign message", {.pauseAfterMs = kAfterCommandPauseMs});
  btnAssign->setEnabled(true);
}

void MainWindow::btnSetFootswitchModeClick() {
  PanelWindow& panel = *app_.panelWindow();
  const marrowen::FootswitchChoice choice{panel.chkChangePresetShortPress->isChecked(),
                                          panel.chkBypassLongPress->isChecked()};
  const PedalMessage message = marrowen::buildFootswitchMessage(choice);
  WriteLog(app_, message);
  SendAlone(app_, message, "the footswitch message");
}

void MainWindow::btnSaveParametersClick() {
  const PedalMessage message = marrowen::buildStoreSettingsMessage(app_.panelWindow()->parameters);
  WriteLog(app_, message);
  if (!app_.dialogs().confirm(Text(marrowen::kAskSaveParameters))) return;
  SendAlone(app_, message, "the store settings message", {.purgeFirst = true, .pauseAfterMs = kAfterCommandPauseMs});
}

void MainWindow::btnSetTuningClick() {
  PanelWindow& panel = *app_.panelWindow();
  const PedalMessage message = marrowen::buildTuningMessage(panel.selectedTuning, panel.pitchVariation);
  WriteLog(app_, message);
  if (!app_.dialogs().confirm(Text(marrowen::kAskSetTuning))) return;
  SendAlone(app_, message, "the tuning message", {.purgeFirst = true, .pauseAfterMs = kAfterCommandPauseMs});
}

void MainWindow::menuUploadTuningsDataClick() {
  const std::string tuningData = marrowen::buildTuningData();
  app_.debugLog(Text(marrowen::tuningDataLogLine(tuningData)));
  if (!app_.dialogs().confirm(Text(marrowen::kAskUploadTuningData))) return;
  PedalLink& link = app_.link();
  PedalLink::Exchange exchange(link);
  if (!exchange) {
    NoteBusy(app_, "the tuning data");
    return;
  }
  marrowen::sendUploadPreamble(link);
  app_.host().sleepMs(marrowen::kUploadPreamblePauseMs);
  const PedalMessage message = marrowen::buildTuningDataMessage(tuningData);
  WriteLog(app_, message);
  app_.transport().purgeTransmit();
  Send(link, message);
  app_.host().sleepMs(kAfterCommandPauseMs);
}

void MainWindow::menuMIDIchannelsClickItem(int index) {
  const auto items = marrowen::midiChannelItems();
  if (index < 0 || index >= marrowen::kMidiChannelItemCount) return;
  const auto message = marrowen::buildMidiChannelMessage(items[static_cast<std::size_t>(index)]);
  if (!message) return;
  WriteLog(app_, *message);
  SendAlone(app_, *message, "the MIDI channel message");
}
