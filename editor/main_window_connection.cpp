// Device listing, Scan, Connect (with the bootloader handshake), Disconnect and the unplug
// watch: the window's handlers over its connection.
#include <QTimer>

#include "editor/main_window.h"

void TformMain::ListAttachedDevices() { connection_->ListAttachedDevices(); }

void TformMain::ScanForDevices() { connection_->ScanForDevices(); }

void TformMain::menuScanClick() { ScanForDevices(); }

bool TformMain::ConnectDevice() {
  const bool opened = connection_->ConnectDevice();
  if (connection_->isOpen()) DeviceWatchTimer->start();
  return opened;
}

void TformMain::ConnectOnClick() {
  connection_->ConnectOnClick();
  if (connection_->isOpen()) DeviceWatchTimer->start();
}

void TformMain::menuDisconnectClick() {
  if (connection_->menuDisconnectClick()) DeviceWatchTimer->stop();
}

void TformMain::CheckDevicePresent() {
  if (!connection_->CheckDevicePresent()) DeviceWatchTimer->stop();
}
