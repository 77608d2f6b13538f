#pragma once
// A whole emulated pedal on the real clock, as a workshop finds it: application,
// bootloader and flash. Its application reboots into the bootloader on a sync byte, as if
// it had been powered up in upgrade mode, so every command, flashing included, can be
// tried on it. The demo pedal, the pseudo-terminal pedal and the terminal program's tests
// all use it.
#include <memory>

#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace marrowen::pedal {

struct WorkshopPedal {
  // `timed`: bytes take their wire time at 115200 baud and the flash its erase and
  // program times.
  explicit WorkshopPedal(bool timed);
  // The device refers to the clock and the flash below.
  WorkshopPedal(const WorkshopPedal&) = delete;
  WorkshopPedal& operator=(const WorkshopPedal&) = delete;

  SteadyClock clock;
  FlashMemory flash;
  Stm32Bootloader* bootloader = nullptr;
  std::shared_ptr<EmulatedPedal> device;
};

}  // namespace marrowen::pedal
