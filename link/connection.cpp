#include "link/connection.h"

#include "core/bootloader_frames.h"
#include "core/hex_text.h"

namespace marrowen {

Connection::Connection(Transport& transport, PedalLink& link, Host& host, ConnectionView& view)
    : transport_(transport), link_(link), host_(host), view_(view) {}

void Connection::tell(const std::string& text) { view_.showMessage(text); }

void Connection::tellTransportError() {
  if (transport_.hasError()) tell(transport_.takeError());
}

void Connection::listAttachedDevices() {
  if (transport_.getDeviceCount() != FT_OK) return tellTransportError();
  for (std::uint32_t i = 0; i < transport_.deviceCount; ++i) {
    // A bridge that cannot be read (unplugged meanwhile) adds nothing.
    if (transport_.getDeviceSerialNo(i) == FT_OK) {
      view_.appendToSerialMenu(transport_.lastListedText);
      serialNumber = transport_.lastListedText;
    }
    if (transport_.getDeviceDescription(i) == FT_OK) {
      deviceName_ = transport_.lastListedText == kFactoryDescription ? kProductName : transport_.lastListedText;
      view_.setDeviceLabel(deviceName_);
    }
    tellTransportError();
  }
}

void Connection::scanForDevices() {
  view_.setDeviceLabel("Device Name");
  transport_.getDeviceCount();
  tellTransportError();
  host_.log("FT device count: " + std::to_string(transport_.deviceCount), true);
  if (transport_.deviceCount == 0) {
    tell(kNoDeviceFoundMessage);
    view_.setDeviceLabel("No device found");
    return;
  }
  for (std::uint32_t i = 0; i < transport_.deviceCount; ++i) {
    transport_.getDeviceSerialNo(i);
    host_.log("FT_Device_String: " + transport_.lastListedText, true);
    serialNumber = transport_.lastListedText;
    transport_.getDeviceDescription(i);
    tellTransportError();
    deviceName_ = transport_.lastListedText;
    view_.setDeviceLabel(deviceName_);
    tell(transport_.lastListedText + " found, click Connect");
  }
}

bool Connection::connectDevice() {
  host_.log("serial number: " + serialNumber, true);
  const bool opened = transport_.openBySerialNumber(serialNumber) == FT_OK;
  tellTransportError();
  if (opened) {
    open_ = true;
    // One text per state: the name alone, or the name and " connected".
    if (deviceName_.empty()) deviceName_ = view_.deviceLabel();
    view_.setDeviceLabel(deviceName_ + " connected");
    transport_.setBaudRate();
    transport_.setDataCharacteristics();
    tellTransportError();
    host_.log("FT_HANDLE: 0x" + hexField(transport_.deviceHandle, 8), true);
    host_.log("baud rate = " + std::to_string(transport_.linkSettings.baudRate), false);
    view_.setEnabled(LinkControl::btnUpload, true);
    view_.setEnabled(LinkControl::btnRequest, true);
    view_.setEnabled(LinkControl::menuScan, false);
    view_.setEnabled(LinkControl::menuConnect, false);
    view_.setEnabled(LinkControl::menuDisconnect, true);
    view_.setEnabled(LinkControl::menuFirmwareUpgradeMode, false);
  }
  if (link_.bootloaderMode) bootloaderHandshake();
  // A Disconnect while the bootloader's answer was awaited has closed the device again.
  return opened && open_;
}

void Connection::bootloaderHandshake() {
  // Commands clicked while the bootloader's answer is awaited must not interleave.
  PedalLink::Exchange exchange(link_);
  if (!exchange) {
    tell("Connection to bootloader failed");
    return;
  }
  if (link_.drainStale() != ReplyResult::Ok) {
    tell(link_.failureText());
    tell("Connection to bootloader failed");
    return;
  }
  std::string text;
  ReplyResult result = sendSync(text);
  if (result == ReplyResult::Timeout) {
    // A bootloader already synchronised (a flash that stopped half-way) takes a lone 0x7F
    // as the first byte of a command and stays silent; a second 0x7F completes that
    // command, which it refuses with NOT ACK.
    host_.log("no answer to the sync byte; sending it again", true);
    result = sendSync(text);
  }
  if (result == ReplyResult::Cancelled) return;  // Disconnect ended the handshake
  if (result != ReplyResult::Ok) tell(link_.failureText());
  host_.log("received Byte: " + text, false);
  // NOT ACK to a sync byte comes only from a bootloader that is synchronised already.
  if (result == ReplyResult::Ok && text == "1F") host_.log("the bootloader was already synchronised", true);
  if (result == ReplyResult::Ok && (text == "79" || text == "1F")) {
    tell("Connection to bootloader succeeded, ready for firmware upgrade");
    view_.setEnabled(LinkControl::menuStartFirmwareUpgrade, true);
    view_.setEnabled(LinkControl::btnRequest, false);
    view_.setEnabled(LinkControl::btnUpload, false);
  } else {
    tell("Connection to bootloader failed");
  }
}

ReplyResult Connection::sendSync(std::string& text) {
  transport_.txBuffer[0] = kBootloaderSync;
  transport_.writeDevice(1);
  tellTransportError();
  return link_.readReplyText(text, limitsForReply(link_.bootloaderReplyLimitMs, 64));
}

void Connection::connectOnClick() {
  if (!connectDevice()) return;
  deviceConnected = true;
  view_.setPanelEnabled(true);
}

bool Connection::menuDisconnectClick() {
  link_.cancelWait();
  if (transport_.closeDevice() != FT_OK) {
    tellTransportError();
    return false;
  }
  open_ = false;
  showDisconnected();
  return true;
}

bool Connection::checkDevicePresent() {
  if (!open_ || link_.busy() || link_.waiting()) return true;
  std::uint32_t queued = 0;
  if (transport_.driver().queueStatus(transport_.deviceHandle, queued) == FT_OK) return true;
  transport_.driver().takeFailureAdvice();
  transport_.closeDevice();
  transport_.takeError();  // the device is gone: the one message below says so
  open_ = false;
  showDisconnected();
  host_.log("device lost", true);
  tell(kDeviceLostMessage);
  return false;
}

void Connection::showDisconnected() {
  view_.setDeviceLabel(deviceName_);
  view_.setEnabled(LinkControl::menuScan, true);
  view_.setEnabled(LinkControl::menuConnect, true);
  view_.setEnabled(LinkControl::menuFirmwareUpgradeMode, true);
  for (LinkControl c : {LinkControl::menuDisconnect, LinkControl::btnUpload, LinkControl::btnRequest,
                        LinkControl::btnAssign, LinkControl::btnSaveParameters,
                        LinkControl::btnSetFootswitchMode, LinkControl::btnSetTuning,
                        LinkControl::menuMIDI, LinkControl::menuUploadTuningsData})
    view_.setEnabled(c, false);
  view_.setPanelEnabled(false);
}

}  // namespace marrowen
