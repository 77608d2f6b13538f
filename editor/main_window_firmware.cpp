// Upgrade Mode and the start of a firmware upgrade.
#include "editor/editor_app.h"
#include "editor/firmware_window.h"
#include "editor/main_window.h"

#include <QAction>

// The item checks itself when triggered; the link follows its mark.
void MainWindow::menuFirmwareUpgradeModeClick() {
  app_.link().bootloaderMode = menuFirmwareUpgradeMode->isChecked();
}

void MainWindow::menuStartFirmwareUpgradeClick() {
  FirmwareWindow* window = app_.firmwareWindow();
  window->show();
  window->raise();
}
