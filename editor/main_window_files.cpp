// Presets, looks and the start-up notice setting.
#include "editor/main_window.h"

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/fx_settings_window.h"
#include "editor/looks.h"
#include "editor/preset_io.h"
#include "editor/user_settings.h"

void TformMain::menuSavePresetClick() {
  const UserSettings settings;
  SavePreset(app_.dialogs(), settings.documentsFolder(), app_.formFXsettings()->Parameters.Values());
}

void TformMain::menuLoadPresetClick() {
  const UserSettings settings;
  TformFXsettings& panel = *app_.formFXsettings();
  marrowen::PresetValues values = panel.Parameters.Values();
  if (!LoadPreset(app_.dialogs(), settings.documentsFolder(), values,
                  [this](const QString& text) { app_.DebugLog(text); }))
    return;
  panel.Parameters.SetValues(values);
  panel.ShowParameterValues();
}

void TformMain::menuLookClickItem(int look) {
  // The look changes only once the choice is kept.
  UserSettings settings;
  if (!settings.saveLook(look, app_.dialogs())) return;
  ApplyLook(look);
  FitToLook();
}

void TformMain::menuShowUpdateMsgClick() {
  // The item has toggled its check mark already; it takes effect at the next start. A
  // choice that cannot be kept puts the check mark back.
  UserSettings settings;
  if (!settings.saveShowUpdateMessage(menuShowUpdateMsg->isChecked(), app_.dialogs()))
    menuShowUpdateMsg->setChecked(!menuShowUpdateMsg->isChecked());
}
