// Request, assignments, footswitch, store settings, tuning and MIDI: each hands its
// command to the pedal session and shows the outcome.
#include <QLabel>
#include <QPushButton>

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/panel_window.h"

namespace {
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool MainWindow::showOutcome(const marrowen::CommandResult& result) {
  if (result.ok()) return true;
  if (result.outcome == marrowen::Outcome::LinkFailed && !checkDevicePresent()) return false;
  // A busy link is noted in the log and a declined question needs no answer.
  const bool quiet = result.outcome == marrowen::Outcome::Busy || result.outcome == marrowen::Outcome::Cancelled;
  if (!result.ok() && !quiet && !result.message.empty()) app_.dialogs().message(Text(result.message));
  return result.ok();
}

marrowen::Confirm MainWindow::confirmer() {
  return [this](std::string_view question) { return app_.dialogs().confirm(Text(std::string(question))); };
}

void MainWindow::btnRequestClick() {
  if (requestDeviceState()) setReadoutCommands(true);
}

bool MainWindow::requestDeviceState() {
  const marrowen::StateResult result = app_.session().requestState(app_.settings());
  if (result.state) {
    const marrowen::VersionReadout& versions = result.state->versions;
    lblFirmwareVersion->setText(Text(versions.firmware_label));
    app_.panelWindow()->render();
    if (versions.upgrade_message) app_.dialogs().message(Text(*versions.upgrade_message));
  }
  // The readout counts once its reply was whole, even when a write-back failed after it.
  showOutcome(result);
  return result.state.has_value();
}

void MainWindow::btnAssignClick() {
  btnAssign->setEnabled(false);
  showOutcome(app_.session().assign(app_.settings(), confirmer()));
  btnAssign->setEnabled(true);
  app_.panelWindow()->render();
}

void MainWindow::btnSetFootswitchModeClick() { showOutcome(app_.session().setFootswitch(app_.settings())); }

void MainWindow::btnSaveParametersClick() { showOutcome(app_.session().storeSettings(app_.settings(), confirmer())); }

void MainWindow::btnSetTuningClick() { showOutcome(app_.session().setTuning(app_.settings(), confirmer())); }

void MainWindow::menuUploadTuningsDataClick() { showOutcome(app_.session().uploadTuningData(confirmer())); }

void MainWindow::menuMIDIchannelsClickItem(int index) {
  const auto items = marrowen::midiChannelItems();
  if (index < 0 || index >= marrowen::kMidiChannelItemCount) return;
  showOutcome(app_.session().setMidiChannel(items[static_cast<std::size_t>(index)]));
}
