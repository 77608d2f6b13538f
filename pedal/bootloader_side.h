#pragma once
// The emulated pedal's STM32 system bootloader as a component of the pedal: the pedal
// hands it every byte while it runs the bootloader, and runs its application again once
// the bootloader has executed Go.
#include <cstdint>
#include <optional>
#include <vector>

namespace marrowen::pedal {

// Where a component of the emulated pedal puts its answers: bytes that start on the wire
// no earlier than atUs.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void reply(const std::vector<std::uint8_t>& bytes, std::int64_t atUs) = 0;
};

class BootloaderSide {
 public:
  virtual ~BootloaderSide() = default;
  // The pedal has (re)started in its bootloader, which now waits for the sync byte 0x7F.
  virtual void enter() = 0;
  virtual void onByte(std::uint8_t byte, std::int64_t atUs, ReplySink& out) = 0;
  // True once Go has been executed; the pedal then runs its application again.
  virtual bool leftForApplication() = 0;
  // The firmware number in the record at 0x0801FC00, when the record has been written.
  virtual std::optional<std::uint8_t> firmwareNumber() = 0;
};

}  // namespace marrowen::pedal
