// Device listing, Scan, Connect (with the bootloader handshake) and Disconnect.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/hex_text.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/fx_settings_window.h"
#include "editor/main_window.h"

namespace {
constexpr const char* kFactoryDescription = "FT230X Basic UART";

QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

void TformMain::ListAttachedDevices() {
  marrowen::Transport& t = app_.transport();
  if (t.GetFTDeviceCount() != marrowen::FT_OK) return;
  for (std::uint32_t i = 0; i < t.DeviceCount; ++i) {
    if (t.GetFTDeviceSerialNo(i) == marrowen::FT_OK) {
      menuSerialNumber->setText(menuSerialNumber->text() + Text(t.LastListedText));
      SerialNumber = Text(t.LastListedText);
    }
    if (t.GetFTDeviceDescription(i) == marrowen::FT_OK) {
      lblDeviceName->setText(t.LastListedText == kFactoryDescription ? QString::fromLatin1(ProductName)
                                                                      : Text(t.LastListedText));
    }
  }
}

void TformMain::ScanForDevices() {
  marrowen::Transport& t = app_.transport();
  lblDeviceName->setText(QStringLiteral("Device Name"));
  t.GetFTDeviceCount();
  app_.DebugLog(QStringLiteral("FT device count: %1").arg(t.DeviceCount));
  if (t.DeviceCount == 0) {
    app_.dialogs().message(QStringLiteral("No device found"));
    lblDeviceName->setText(QStringLiteral("No device found"));
    return;
  }
  for (std::uint32_t i = 0; i < t.DeviceCount; ++i) {
    t.GetFTDeviceSerialNo(i);
    app_.DebugLog(QStringLiteral("FT_Device_String: ") + Text(t.LastListedText));
    SerialNumber = Text(t.LastListedText);
    t.GetFTDeviceDescription(i);
    lblDeviceName->setText(Text(t.LastListedText));
    app_.dialogs().message(Text(t.LastListedText) + QStringLiteral(" found, click Connect"));
  }
}

void TformMain::menuScanClick() { ScanForDevices(); }

bool TformMain::ConnectDevice() {
  marrowen::Transport& t = app_.transport();
  marrowen::PedalLink& link = app_.link();
  app_.DebugLog(QStringLiteral("serial number: ") + SerialNumber);
  const bool opened = t.Open_USB_Device_By_Serial_Number(SerialNumber.toLatin1().toStdString()) == marrowen::FT_OK;
  if (opened) {
    lblDeviceName->setText(lblDeviceName->text() + QStringLiteral(" connected"));
    t.SetFTBaudRate();
    t.SetFTDataCharacteristics();
    app_.DebugLog(QStringLiteral("FT_HANDLE: 0x") + Text(marrowen::HexField(t.DeviceHandle, 8)));
    app_.AppendLogLine(QStringLiteral("baud rate = %1").arg(t.LinkSettings.baudRate));
    SetConnectedCommands(true);
    DeviceWatchTimer->start();
  }
  if (link.BootloaderMode) {
    // The bootloader's handshake: the sync byte 0x7F, answered by 0x79.
    marrowen::PedalLink::Exchange exchange(link);
    std::string text;
    if (exchange) {
      t.TxBuffer[0] = 0x7F;
      t.WriteFTDevice(1);
      link.ReadReplyText(text);
    }
    app_.AppendLogLine(QStringLiteral("received Byte: ") + Text(text));
    if (text == "79") {
      app_.dialogs().message(QStringLiteral("Connection to bootloader succeeded, ready for firmware upgrade"));
      menuStartFirmwareUpgrade->setEnabled(true);
      btnRequest->setEnabled(false);
      btnUpload->setEnabled(false);
    } else {
      app_.dialogs().message(QStringLiteral("Connection to bootloader failed"));
    }
  }
  return opened;
}

void TformMain::ConnectOnClick() {
  if (ConnectDevice()) {
    app_.DeviceConnected = true;
    app_.formFXsettings()->SetPanelEnabled(true);
  }
}

void TformMain::ShowDisconnected() {
  DeviceWatchTimer->stop();
  lblDeviceName->setText(lblDeviceName->text().remove(QStringLiteral("connected")));
  SetConnectedCommands(false);
  app_.formFXsettings()->SetPanelEnabled(false);
}

void TformMain::menuDisconnectClick() {
  app_.link().cancelWait();  // a pending wait ends instead of polling a closed device
  if (app_.transport().CloseFTDevice() != marrowen::FT_OK) return;
  ShowDisconnected();
}

void TformMain::CheckDevicePresent() {
  marrowen::PedalLink& link = app_.link();
  if (link.busy() || link.waiting()) return;  // an exchange notices a lost device itself
  marrowen::Transport& t = app_.transport();
  std::uint32_t queued = 0;
  if (t.driver().queueStatus(t.DeviceHandle, queued) == marrowen::FT_OK) return;
  t.driver().takeFailureAdvice();
  t.driver().close(t.DeviceHandle);
  ShowDisconnected();
  app_.DebugLog(QStringLiteral("device lost"));
  app_.dialogs().message(
      QStringLiteral("The pedal is no longer connected (was its USB cable unplugged?). Plug it in again, "
                     "then choose Scan and Connect."));
}
