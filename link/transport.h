#pragma once
// The thin layer over the bridge driver: the one device handle, the single transmit and
// receive buffers and the link settings. Every driver call goes through one operation
// that keeps a failure's message, with that operation's context text, for the front end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/ft_driver.h"
#include "link/host.h"

namespace marrowen {

struct LinkSettingsRecord {
  std::uint32_t baudRate = 0;
  std::uint8_t wordLength = 0;
  std::uint8_t stopBits = 0;
  std::uint8_t parity = 0;
};

inline constexpr std::size_t kLinkBufferSize = 65536;

// The text a driver status adds to an operation's context in the failure message.
std::string deviceStatusText(FtStatus status);

class Transport {
 public:
  Transport(FtDriver& driver, Host& host);

  FtDriver& driver() { return driver_; }
  // True from a successful open until the device is closed.
  bool isOpen() const { return open_; }
  Host& host() { return host_; }

  void initLinkSettings();
  FtStatus getDeviceCount();
  FtStatus getDeviceSerialNo(std::uint32_t index);
  FtStatus getDeviceDescription(std::uint32_t index);
  FtStatus openBySerialNumber(std::string_view serial);
  FtStatus closeDevice();
  FtStatus setBaudRate();
  FtStatus setDataCharacteristics();
  FtStatus purgeReceive();
  FtStatus purgeTransmit();
  FtStatus getQueueStatus();
  // Reads what is queued (never waits) into rxBuffer from `offset`, capped at the buffer's
  // end. Returns the number of bytes read; 0 after a failed read. `requested` is kept for
  // the callers' sake and does not limit the read.
  std::uint32_t readDevice(std::uint32_t requested, std::size_t offset = 0);
  // Status of the last read (0 when it succeeded), so readers can tell a dry queue from a
  // failed read.
  FtStatus lastReadStatus() const { return lastReadStatus_; }
  // Writes the first n bytes of txBuffer; returns the count the driver reported.
  std::uint32_t writeDevice(std::uint32_t n);
  // Keeps a failed driver call's message (the operation's context and the status text)
  // for whoever runs the operation; the first failure since the last takeError() is kept.
  void reportDeviceError(std::string_view context, FtStatus status);
  // The kept failure message, emptied; empty when no driver call failed.
  std::string takeError();
  bool hasError() const { return !error_.empty(); }

  FtHandle deviceHandle = 0;
  LinkSettingsRecord linkSettings;
  std::uint32_t rxQueueCount = 0;
  std::uint32_t deviceCount = 0;
  std::string lastListedText;
  std::vector<std::uint8_t> txBuffer;
  std::vector<std::uint8_t> rxBuffer;

 private:
  FtStatus listText(std::uint32_t index, bool serial);

  FtDriver& driver_;
  Host& host_;
  char listBuffer_[kListTextSize] = {};
  char serialCopy_[50] = {};
  FtStatus lastReadStatus_ = FT_OK;
  std::string error_;
  bool open_ = false;
};

}  // namespace marrowen
