// Presets, looks and the start-up notice setting.
#include "editor/main_window.h"

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/looks.h"
#include "editor/preset_io.h"
#include "editor/user_settings.h"

void MainWindow::menuSavePresetClick() {
  const UserSettings settings;
  savePreset(app_.dialogs(), settings.documentsFolder(), app_.settings().values());
}

void MainWindow::menuLoadPresetClick() {
  const UserSettings settings;
  marrowen::PresetValues values = app_.settings().values();
  if (!loadPreset(app_.dialogs(), settings.documentsFolder(), values,
                  [this](const QString& text) { app_.debugLog(text); }))
    return;
  playValues(values, {QStringLiteral("Load Preset"), QStringLiteral("Preset values sent to the pedal")}, true);
}

void MainWindow::playValues(const marrowen::ParameterValues& values, const CommandNames& names, bool record) {
  // The values go onto the panel as given; the controls that change send them exactly.
  const marrowen::ParameterValues before = app_.settings().values();
  const marrowen::PanelEffects effects = marrowen::applyPreset(app_.settings(), values);
  if (record) app_.history().record(before, app_.settings().values());
  app_.panelWindow()->render();
  for (const std::string& message : effects.messages) app_.dialogs().message(QString::fromStdString(message));
  if (!app_.session().connected()) return;
  noteWaiting(names);
  showOutcome(app_.session().writeParameters(effects.writes), names);
}

void MainWindow::menuLookClickItem(int look) {
  UserSettings settings;
  if (chooseLook(look, settings, app_.dialogs()) && lookStyleSheet(look) != QString()) {
    lookInForce_ = look;
    fitToLook();
    app_.relayOutWindows();
  }
  markLook(lookInForce_);
}

void MainWindow::menuShowUpdateMsgClick() {
  // The item has toggled its check mark already; it takes effect at the next start. A
  // choice that cannot be kept puts the check mark back.
  UserSettings settings;
  if (!settings.saveShowUpdateMessage(menuShowUpdateMsg->isChecked(), app_.dialogs()))
    menuShowUpdateMsg->setChecked(!menuShowUpdateMsg->isChecked());
}
