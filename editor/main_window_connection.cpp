// Device listing, Scan, Connect (with the bootloader handshake), Disconnect and the unplug
// watch: the window's handlers over its connection.
#include <QTimer>

#include "editor/editor_app.h"
#include "editor/main_window.h"

void MainWindow::listAttachedDevices() { connection_->listAttachedDevices(); }

void MainWindow::scanForDevices() { connection_->scanForDevices(); }

void MainWindow::menuScanClick() { scanForDevices(); }

bool MainWindow::connectDevice() {
  const bool opened = connection_->connectDevice();
  if (connection_->isOpen()) DeviceWatchTimer->start();
  return opened;
}

void MainWindow::connectOnClick() {
  connection_->connectOnClick();
  if (connection_->isOpen()) DeviceWatchTimer->start();
  showConnectionState();
}

void MainWindow::menuDisconnectClick() {
  if (app_.session().upgrading()) return;  // a flash is stopped by its own Cancel
  if (connection_->menuDisconnectClick()) DeviceWatchTimer->stop();
  showConnectionState();
}

bool MainWindow::checkDevicePresent() {
  if (connection_->checkDevicePresent()) return true;
  DeviceWatchTimer->stop();
  showConnectionState();
  return false;
}
