#include "link/connection.h"

#include "core/hex_text.h"

namespace marrowen {

Connection::Connection(Transport& transport, PedalLink& link, Host& host, ConnectionView& view)
    : transport_(transport), link_(link), host_(host), view_(view) {}

void Connection::ListAttachedDevices() {
  if (transport_.GetFTDeviceCount() != FT_OK) return;
  for (std::uint32_t i = 0; i < transport_.DeviceCount; ++i) {
    // A bridge that cannot be read (unplugged meanwhile) adds nothing.
    if (transport_.GetFTDeviceSerialNo(i) == FT_OK) {
      view_.appendToSerialMenu(transport_.LastListedText);
      SerialNumber = transport_.LastListedText;
    }
    if (transport_.GetFTDeviceDescription(i) == FT_OK)
      view_.setDeviceLabel(transport_.LastListedText == kFactoryDescription ? kProductName
                                                                            : transport_.LastListedText);
  }
}

void Connection::ScanForDevices() {
  view_.setDeviceLabel("Device Name");
  transport_.GetFTDeviceCount();
  host_.log("FT device count: " + std::to_string(transport_.DeviceCount), true);
  if (transport_.DeviceCount == 0) {
    host_.showMessage("No device found");
    view_.setDeviceLabel("No device found");
    return;
  }
  for (std::uint32_t i = 0; i < transport_.DeviceCount; ++i) {
    transport_.GetFTDeviceSerialNo(i);
    host_.log("FT_Device_String: " + transport_.LastListedText, true);
    SerialNumber = transport_.LastListedText;
    transport_.GetFTDeviceDescription(i);
    view_.setDeviceLabel(transport_.LastListedText);
    host_.showMessage(transport_.LastListedText + " found, click Connect");
  }
}

bool Connection::ConnectDevice() {
  host_.log("serial number: " + SerialNumber, true);
  const bool opened = transport_.Open_USB_Device_By_Serial_Number(SerialNumber) == FT_OK;
  if (opened) {
    open_ = true;
    view_.setDeviceLabel(view_.deviceLabel() + " connected");
    transport_.SetFTBaudRate();
    transport_.SetFTDataCharacteristics();
    host_.log("FT_HANDLE: 0x" + HexField(transport_.DeviceHandle, 8), true);
    host_.log("baud rate = " + std::to_string(transport_.LinkSettings.baudRate), false);
    view_.setEnabled(LinkControl::btnUpload, true);
    view_.setEnabled(LinkControl::btnRequest, true);
    view_.setEnabled(LinkControl::menuScan, false);
    view_.setEnabled(LinkControl::menuConnect, false);
    view_.setEnabled(LinkControl::menuDisconnect, true);
  }
  if (link_.BootloaderMode) bootloaderHandshake();
  // A Disconnect while the bootloader's answer was awaited has closed the device again.
  return opened && open_;
}

void Connection::bootloaderHandshake() {
  // Commands clicked while the bootloader's answer is awaited must not interleave.
  PedalLink::Exchange exchange(link_);
  if (!exchange) {
    host_.showMessage("Connection to bootloader failed");
    return;
  }
  transport_.TxBuffer[0] = 0x7F;
  transport_.WriteFTDevice(1);
  std::string text;
  const ReplyResult result = link_.ReadReplyText(text);
  if (result == ReplyResult::Cancelled) return;  // Disconnect ended the handshake
  host_.log("received Byte: " + text, false);
  if (result == ReplyResult::Ok && text == "79") {
    host_.showMessage("Connection to bootloader succeeded, ready for firmware upgrade");
    view_.setEnabled(LinkControl::menuStartFirmwareUpgrade, true);
    view_.setEnabled(LinkControl::btnRequest, false);
    view_.setEnabled(LinkControl::btnUpload, false);
  } else {
    host_.showMessage("Connection to bootloader failed");
  }
}

void Connection::ConnectOnClick() {
  if (!ConnectDevice()) return;
  DeviceConnected = true;
  view_.setPanelEnabled(true);
}

bool Connection::menuDisconnectClick() {
  link_.cancelWait();
  if (transport_.CloseFTDevice() != FT_OK) return false;
  open_ = false;
  showDisconnected();
  return true;
}

bool Connection::CheckDevicePresent() {
  if (!open_ || link_.busy() || link_.waiting()) return true;
  std::uint32_t queued = 0;
  if (transport_.driver().queueStatus(transport_.DeviceHandle, queued) == FT_OK) return true;
  transport_.driver().takeFailureAdvice();
  transport_.driver().close(transport_.DeviceHandle);
  open_ = false;
  showDisconnected();
  host_.log("device lost", true);
  host_.showMessage(kDeviceLostMessage);
  return false;
}

void Connection::showDisconnected() {
  std::string label = view_.deviceLabel();
  for (std::size_t at; (at = label.find("connected")) != std::string::npos;) label.erase(at, 9);
  view_.setDeviceLabel(label);
  view_.setEnabled(LinkControl::menuScan, true);
  view_.setEnabled(LinkControl::menuConnect, true);
  for (LinkControl c : {LinkControl::menuDisconnect, LinkControl::btnUpload, LinkControl::btnRequest,
                        LinkControl::btnAssign, LinkControl::btnSaveParameters,
                        LinkControl::btnSetFootswitchMode, LinkControl::btnSetTuning,
                        LinkControl::menuMIDI, LinkControl::menuUploadTuningsData})
    view_.setEnabled(c, false);
  view_.setPanelEnabled(false);
}

}  // namespace marrowen
