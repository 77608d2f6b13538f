#pragma once
// The USB-serial bridge driver as the editor sees it: a small table of operations with
// D2XX semantics (every call returns a status code, 0 = success). Back ends: the real
// serial ports (link/serial) and emulated devices (emulated_driver.h).
#include <cstdint>
#include <string>

namespace marrowen {

using FtStatus = std::uint32_t;
using FtHandle = std::uintptr_t;

enum : FtStatus {
  FT_OK = 0,
  FT_INVALID_HANDLE = 1,
  FT_DEVICE_NOT_FOUND = 2,
  FT_DEVICE_NOT_OPENED = 3,
  FT_IO_ERROR = 4,
  FT_INSUFFICIENT_RESOURCES = 5,
  FT_INVALID_PARAMETER = 6,
  FT_INVALID_BAUD_RATE = 7,
  FT_OTHER_ERROR = 17,
};

enum : std::uint32_t { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };

// Size of the buffers the driver fills with a NUL-terminated serial number or description.
inline constexpr std::size_t kListTextSize = 64;

class FtDriver {
 public:
  virtual ~FtDriver() = default;

  virtual FtStatus countDevices(std::uint32_t& count) = 0;
  // Fill buffer with the NUL-terminated serial number / description of device `index`.
  virtual FtStatus serialByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) = 0;
  virtual FtStatus descriptionByIndex(std::uint32_t index, char (&buffer)[kListTextSize]) = 0;
  virtual FtStatus openBySerial(const char* serial, FtHandle& handle) = 0;
  virtual FtStatus close(FtHandle handle) = 0;
  // Reads at most `requested` bytes that are already queued; never waits.
  virtual FtStatus read(FtHandle handle, std::uint8_t* buffer, std::uint32_t requested,
                        std::uint32_t& bytesRead) = 0;
  virtual FtStatus write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                         std::uint32_t& bytesWritten) = 0;
  virtual FtStatus purge(FtHandle handle, std::uint32_t mask) = 0;
  virtual FtStatus setBaudRate(FtHandle handle, std::uint32_t baud) = 0;
  virtual FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                          std::uint8_t stopBits, std::uint8_t parity) = 0;
  virtual FtStatus queueStatus(FtHandle handle, std::uint32_t& rxCount) = 0;

  // Plain-words advice about the last failure, when the back end knows more than the
  // status code says (for example how to get permission to open a serial port).
  virtual std::string takeFailureAdvice() { return {}; }
};

}  // namespace marrowen
