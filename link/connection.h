#pragma once
// Finding, opening and closing the pedal's USB bridge. The connection reports; the front
// end (window or terminal) decides what to show and which commands to offer.
#include <string>
#include <vector>

#include "link/host.h"
#include "link/pedal_link.h"
#include "link/pedal_session.h"
#include "link/transport.h"

namespace marrowen {

inline constexpr const char* kProductName = "Marrowen MK3";
inline constexpr const char* kFactoryDescription = "FT230X Basic UART";
inline constexpr const char* kDeviceLostMessage =
    "The pedal is no longer connected (was its USB cable unplugged?). Plug it in again, then choose Scan and "
    "Connect.";

// One attached bridge as the driver lists it.
struct ListedBridge {
  std::string serial;
  std::string description;
};

struct BridgeList {
  std::vector<ListedBridge> bridges;  // the bridges that could be read, in the driver's order
  std::string failure;          // the first driver failure while listing; empty when none
};

// What the link talks to: nothing, the pedal's application, or its system bootloader
// (greeted and ready for a firmware upgrade).
enum class LinkState { Closed, Application, Bootloader };

// How a bridge is opened: for the application, or greeting the bootloader.
enum class OpenMode { Application, Bootloader };

struct OpenResult {
  bool opened = false;  // the bridge is open (even when the greeting then failed)
  // In bootloader mode: the bootloader answered the greeting (ACK, or NOT ACK when it
  // was synchronised already).
  bool greeted = false;
  // A Disconnect ended the greeting; nothing is to be said.
  bool cancelled = false;
  // What went wrong, in order, for the user: a driver failure, a silent bootloader.
  std::vector<std::string> problems;
};

class Connection {
 public:
  Connection(Transport& transport, PedalLink& link, Host& host, PedalSession& session);

  BridgeList list();
  // Opens the bridge of `serial` with the pedal's line settings; in bootloader mode then
  // greets the bootloader. The state is Application after an open without greeting
  // (or one whose greeting failed), Bootloader after a greeting answered with ACK.
  OpenResult open(const std::string& serial, OpenMode mode);
  // Ends a pending wait first. The driver's failure text is kept in the transport.
  DeviceResult close();
  // While a device is open and no exchange runs: false when it has gone (unplugged); it
  // is closed then. A running exchange notices a lost device by itself.
  bool stillThere();
  // After a firmware upgrade the pedal runs its application again.
  void returnToApplication();

  LinkState state() const { return state_; }
  bool isOpen() const { return state_ != LinkState::Closed; }

 private:
  void greet(OpenResult& result);

  Transport& transport_;
  PedalLink& link_;
  Host& host_;
  PedalSession& session_;
  LinkState state_ = LinkState::Closed;
};

}  // namespace marrowen
