// Presets, looks and the start-up notice setting.
#include "editor/main_window.h"

#include <QDir>

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/looks.h"
#include "editor/preset_io.h"
#include "editor/preset_tools.h"
#include "core/values_on_pedal.h"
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
  applyPresetValues(values);
}

void MainWindow::applyPresetValues(const marrowen::ParameterValues& values) {
  // The values go onto the panel as loaded; the controls that change send them exactly.
  const marrowen::ParameterValues before = app_.settings().values();
  const marrowen::PanelEffects effects = marrowen::applyPreset(app_.settings(), values);
  app_.panelWindow()->render();
  for (const std::string& message : effects.messages) app_.dialogs().message(QString::fromStdString(message));
  std::vector<marrowen::ParameterWrite> reached;
  if (app_.session().connected()) {
    const CommandNames names{QStringLiteral("Load Preset"), QStringLiteral("Preset values sent to the pedal")};
    noteWaiting(names);
    if (showOutcome(app_.session().writeParameters(effects.writes), names)) reached = effects.writes;
  }
  // What did not reach the pedal is marked on the panel until it is sent or read back.
  marrowen::markLoadedValues(app_.settings(), before, reached);
  app_.panelWindow()->render();
}

void MainWindow::offerValuesNotOnPedal() {
  if (!app_.session().connected() || !marrowen::anyNotOnPedal(app_.settings())) return;
  const QString notOnPedal = QString::fromStdString(marrowen::notOnPedalText(app_.settings()));
  if (!app_.dialogs().confirm(notOnPedal + QStringLiteral(" Send the panel's values to the pedal? No reads the "
                                                     "pedal's settings instead."))) {
    requestDeviceState();
    return;
  }
  if (!app_.settings().addressesKnown) {
    app_.dialogs().message(QStringLiteral("Choose the pedal's effect first, so that the editor knows where the "
                                          "values go; nothing was sent."));
    return;
  }
  const std::vector<marrowen::ParameterWrite> writes = marrowen::writesOfValuesNotOnPedal(app_.settings());
  const CommandNames names{QStringLiteral("Send values"), QStringLiteral("Panel values sent to the pedal")};
  noteWaiting(names);
  if (showOutcome(app_.session().writeParameters(writes), names))
    for (const marrowen::ParameterWrite& w : writes) marrowen::noteWrite(app_.settings(), w, true);
  app_.panelWindow()->render();
}

void MainWindow::addPresetTools() {
  PresetToolsHooks hooks;
  hooks.dialogs = &app_.dialogs();
  hooks.session = &app_.session();
  hooks.documents = [] { return UserSettings().documentsFolder(); };
  hooks.load = [this](const QString& path, const marrowen::ParameterValues& values) {
    app_.debugLog(QStringLiteral("Load Preset: ") + QDir::toNativeSeparators(path));
    applyPresetValues(values);
  };
  hooks.holdUserInput = [this](bool held) { app_.host().setUserInputHeld(held); };
  presetTools_ = std::make_unique<PresetTools>(std::move(hooks), menuFile);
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
