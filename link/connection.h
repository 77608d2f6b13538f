#pragma once
// Finding, connecting and disconnecting the pedal's USB bridge. The window applies what
// this reports through ConnectionView: the device label, the serial-number menu item, the
// enabled state of the commands and of the parameter panel.
#include <string>

#include "link/host.h"
#include "link/pedal_link.h"
#include "link/transport.h"

namespace marrowen {

enum class LinkControl {
  menuScan,
  menuConnect,
  menuDisconnect,
  menuStartFirmwareUpgrade,
  menuFirmwareUpgradeMode,  // Upgrade Mode: fixed while a pedal is connected
  menuMIDI,
  menuUploadTuningsData,
  btnUpload,
  btnRequest,
  btnAssign,
  btnSaveParameters,
  btnSetFootswitchMode,
  btnSetTuning,
};

class ConnectionView {
 public:
  virtual ~ConnectionView() = default;
  virtual std::string deviceLabel() = 0;
  virtual void setDeviceLabel(const std::string& text) = 0;
  // Appends to the text of the "Device Serial: " menu item.
  virtual void appendToSerialMenu(const std::string& text) = 0;
  virtual void setEnabled(LinkControl control, bool enabled) = 0;
  virtual void setPanelEnabled(bool enabled) = 0;
  // A message for the user (a window shows it in a box, a terminal prints it).
  virtual void showMessage(const std::string& text) = 0;
};

inline constexpr const char* kProductName = "Marrowen MK3";
inline constexpr const char* kFactoryDescription = "FT230X Basic UART";
inline constexpr const char* kDeviceLostMessage =
    "The pedal is no longer connected (was its USB cable unplugged?). Plug it in again, then choose Scan and "
    "Connect.";

// Scan found no bridge: what to check, and how to try the editor without a pedal.
inline constexpr const char* kNoDeviceFoundMessage =
    "No device found. Check that the pedal is switched on and its USB cable is plugged in at both ends, then "
    "click Scan again. To try the editor without a pedal, start it with --demo.";

class Connection {
 public:
  Connection(Transport& transport, PedalLink& link, Host& host, ConnectionView& view);

  // Start-up listing of the attached bridges.
  void listAttachedDevices();
  // The "Scan" command.
  void scanForDevices();
  // Opens the bridge of serialNumber (and greets the bootloader in bootloaderMode).
  // True when the device was opened.
  bool connectDevice();
  // The "Connect" command: ConnectDevice, then the panel becomes usable.
  void connectOnClick();
  // The "Disconnect" command; ends a pending wait first. False when the close failed.
  bool menuDisconnectClick();
  // The periodic check while connected. False when the device has gone (unplugged): it is
  // closed, the view shows the disconnected state and the player is told once. A running
  // exchange notices a lost device by itself, so the check leaves a busy link alone.
  bool checkDevicePresent();

  bool isOpen() const { return open_; }

  std::string serialNumber;
  // Set by Connect and, as the window has always had it, kept after a Disconnect.
  bool deviceConnected = false;

 private:
  void bootloaderHandshake();
  // One sync byte and the bootloader's answer ("79", "1F") in `text`.
  ReplyResult sendSync(std::string& text);
  void tell(const std::string& text);
  // Passes a failed driver call's message on to the user.
  void tellTransportError();
  void showDisconnected();

  Transport& transport_;
  PedalLink& link_;
  Host& host_;
  ConnectionView& view_;
  bool open_ = false;
  // The listed name the device label shows, alone or with " connected".
  std::string deviceName_;
};

}  // namespace marrowen
