#pragma once
// A device at the far end of an emulated USB-serial bridge, seen from the host side.
#include <cstddef>
#include <cstdint>

namespace marrowen::pedal {

class WireDevice {
 public:
  virtual ~WireDevice() = default;
  // False once the device has been unplugged.
  virtual bool attached() = 0;
  // The host hands bytes to the bridge; they travel to the device at the wire's pace.
  virtual void hostWrite(const std::uint8_t* data, std::size_t count) = 0;
  // Bytes that have reached the host and wait in the bridge's receive queue.
  virtual std::size_t hostQueued() = 0;
  virtual std::size_t hostRead(std::uint8_t* out, std::size_t max) = 0;
  virtual void hostPurgeReceive() = 0;
  virtual void hostPurgeTransmit() = 0;
  virtual void hostSetBaudRate(std::uint32_t baud) = 0;
};

}  // namespace marrowen::pedal
