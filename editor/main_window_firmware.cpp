// Upgrade Mode and the start of a firmware upgrade.
#include "editor/editor_app.h"
#include "editor/firmware_window.h"
#include "editor/main_window.h"
#include "link/connection.h"

#include <QAction>
#include <QTime>
#include <QLabel>
#include <QPushButton>

// The item checks itself when triggered; the link follows its mark.
void MainWindow::menuFirmwareUpgradeModeClick() {
  app_.link().bootloaderMode = menuFirmwareUpgradeMode->isChecked();
  showConnectionState();
}

void MainWindow::upgradeFinished() {
  // The pedal runs its application again: the link talks to it as such.
  menuFirmwareUpgradeMode->setChecked(false);
  app_.link().bootloaderMode = false;
  btnRequest->setEnabled(true);
  btnUpload->setEnabled(true);
  lblStatus->setText(QStringLiteral("Status: "));
  lblOutcome->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) +
                      QStringLiteral("Firmware written: click Request to read the pedal's settings"));
}

void MainWindow::setFlashRunning(bool running) {
  menuDisconnect->setEnabled(!running && connection_->isOpen());
}

void MainWindow::menuStartFirmwareUpgradeClick() {
  app_.firmwareWindow()->open();
}
