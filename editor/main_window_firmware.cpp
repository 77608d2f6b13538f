// Upgrade Mode and the start of a firmware upgrade.
#include "editor/editor_app.h"
#include "editor/firmware_upgrade_window.h"
#include "editor/main_window.h"

#include <QAction>

// The item checks itself when triggered; the link follows its mark.
void TformMain::menuFirmwareUpgradeModeClick() {
  app_.link().BootloaderMode = menuFirmwareUpgradeMode->isChecked();
}

void TformMain::menuStartFirmwareUpgradeClick() {
  TformFirmwareUpgrade* window = app_.formFirmwareUpgrade();
  window->show();
  window->raise();
}
