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
  savePreset(app_.dialogs(), settings.documentsFolder(), app_.panelWindow()->parameters.values());
}

void MainWindow::menuLoadPresetClick() {
  const UserSettings settings;
  PanelWindow& panel = *app_.panelWindow();
  marrowen::PresetValues values = panel.parameters.values();
  if (!loadPreset(app_.dialogs(), settings.documentsFolder(), values,
                  [this](const QString& text) { app_.debugLog(text); }))
    return;
  panel.parameters.setValues(values);
  panel.showParameterValues();
}

void MainWindow::menuLookClickItem(int look) {
  // The look changes only once the choice is kept.
  UserSettings settings;
  if (!settings.saveLook(look, app_.dialogs())) return;
  applyLook(look);
  fitToLook();
}

void MainWindow::menuShowUpdateMsgClick() {
  // The item has toggled its check mark already; it takes effect at the next start. A
  // choice that cannot be kept puts the check mark back.
  UserSettings settings;
  if (!settings.saveShowUpdateMessage(menuShowUpdateMsg->isChecked(), app_.dialogs()))
    menuShowUpdateMsg->setChecked(!menuShowUpdateMsg->isChecked());
}
