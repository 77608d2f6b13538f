#include "link/connection.h"

#include "core/hex_text.h"

namespace marrowen {

Connection::Connection(Transport& transport, PedalLink& link, Host& host, PedalSession& session)
    : transport_(transport), link_(link), host_(host), session_(session) {}

BridgeList Connection::list() {
  BridgeList list;
  std::uint32_t count = 0;
  if (transport_.countDevices(count)) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // A bridge that cannot be read (unplugged meanwhile) is left out.
      ListedBridge bridge;
      if (transport_.serialOf(i, bridge.serial) && transport_.descriptionOf(i, bridge.description))
        list.bridges.push_back(std::move(bridge));
    }
  }
  list.failure = transport_.takeError();
  return list;
}

OpenResult Connection::open(const std::string& serial, OpenMode mode) {
  OpenResult result;
  host_.log("serial number: " + serial, true);
  result.opened = bool(transport_.open(serial));
  if (result.opened) {
    state_ = LinkState::Application;
    transport_.configure();
    if (transport_.hasError()) result.problems.push_back(transport_.takeError());
    host_.log("FT_HANDLE: 0x" + hexField(transport_.handle(), 8), true);
    host_.log("baud rate = " + std::to_string(transport_.linkSettings.baudRate), false);
  } else {
    result.problems.push_back(transport_.takeError());
  }
  if (mode == OpenMode::Bootloader) greet(result);
  // A Disconnect while the bootloader's answer was awaited has closed the device again.
  result.opened = result.opened && isOpen();
  return result;
}

void Connection::greet(OpenResult& result) {
  // Commands clicked while the bootloader's answer is awaited must not interleave.
  PedalLink::Exchange exchange(link_);
  if (!exchange) return;
  if (link_.drainStale() != ReplyResult::Ok) {
    result.problems.push_back(link_.failureText());
    return;
  }
  const BootloaderReply reply = session_.greetBootloader(link_.bootloaderReplyLimitMs);
  // NOT ACK to a sync byte comes only from a bootloader that is synchronised already.
  if (reply.kind == BootloaderAnswer::Ack || reply.kind == BootloaderAnswer::Nack) {
    result.greeted = true;
    state_ = LinkState::Bootloader;
    return;
  }
  const bool driverFailed = transport_.hasError();
  if (driverFailed) result.problems.push_back(transport_.takeError());
  if (!driverFailed && reply.kind == BootloaderAnswer::Silence && link_.failureText().empty()) {
    result.cancelled = true;  // Disconnect ended the greeting
    return;
  }
  if (!link_.failureText().empty()) result.problems.push_back(link_.failureText());
}

DeviceResult Connection::close() {
  link_.cancelWait();
  const DeviceResult closed = transport_.close();
  if (closed) state_ = LinkState::Closed;
  return closed;
}

bool Connection::stillThere() {
  if (!isOpen() || link_.busy() || link_.waiting()) return true;
  if (transport_.stillThere()) return true;
  transport_.close();
  transport_.takeError();  // the device is gone: the front end says so once
  state_ = LinkState::Closed;
  host_.log("device lost", true);
  return false;
}

void Connection::returnToApplication() {
  if (isOpen()) state_ = LinkState::Application;
}

}  // namespace marrowen
