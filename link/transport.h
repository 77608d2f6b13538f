#pragma once
// The thin layer over the bridge driver: the one device handle and the receive buffer.
// Every driver call goes through here and comes back as one result type; a failure's
// message, with that operation's context text, is kept for the front end. Nothing above
// this layer sees a driver status code.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/ft_driver.h"

namespace marrowen {

// The outcome of one call on the bridge. A failure's text for the user is kept by the
// transport (takeError()), so that the first failure of an operation is the one shown.
struct DeviceResult {
  bool ok = true;
  explicit operator bool() const { return ok; }
};

// The pedal's serial line: 115200 baud, 8 data bits, 1 stop bit, no parity.
struct LinkSettings {
  std::uint32_t baudRate = 115200;
  std::uint8_t wordLength = 8;
  std::uint8_t stopBits = 0;  // 1 stop bit
  std::uint8_t parity = 0;    // none
};

inline constexpr std::size_t kLinkBufferSize = 65536;

// The text a driver status adds to an operation's context in the failure message.
std::string deviceStatusText(FtStatus status);

class Transport {
 public:
  explicit Transport(FtDriver& driver);

  // True from a successful open until the device is closed.
  bool isOpen() const { return open_; }
  FtHandle handle() const { return handle_; }

  DeviceResult countDevices(std::uint32_t& count);
  DeviceResult serialOf(std::uint32_t index, std::string& serial);
  DeviceResult descriptionOf(std::uint32_t index, std::string& description);
  // Opens the bridge of `serial` (cut to 49 characters).
  DeviceResult open(std::string_view serial);
  DeviceResult close();
  // Sets the pedal's line settings on the open device.
  DeviceResult configure();
  DeviceResult purgeReceive();
  DeviceResult purgeTransmit();
  // Bytes waiting in the receive queue.
  DeviceResult queued(std::uint32_t& count);
  // Reads what is queued (never waits) into rxBuffer from `offset`, capped at the buffer's
  // end. Returns the number of bytes read; 0 after a failed read (lastReadOk() tells).
  std::uint32_t read(std::size_t offset = 0);
  bool lastReadOk() const { return lastReadOk_; }
  // Writes the caller's bytes; a failure when the driver failed or took fewer.
  DeviceResult write(std::span<const std::uint8_t> bytes);
  // A quiet check that the device still answers (no message is kept).
  bool stillThere();

  // The kept failure message, emptied; empty when no driver call failed.
  std::string takeError();
  bool hasError() const { return !error_.empty(); }

  const LinkSettings linkSettings;
  std::vector<std::uint8_t> rxBuffer;

 private:
  // Keeps a failed call's message (the operation's context and the status text); the
  // first failure since the last takeError() is kept.
  DeviceResult result(std::string_view context, FtStatus status);
  DeviceResult listText(std::uint32_t index, bool serial, std::string& text);

  FtDriver& driver_;
  FtHandle handle_ = 0;
  bool lastReadOk_ = true;
  std::string error_;
  bool open_ = false;
};

}  // namespace marrowen
