/*
 * Builds the bootloader over this pedal's flash, keeps a plain pointer and moves ownership into
 * the emulated pedal.
 */
#include "pedal/workshop_pedal.h"

namespace marrowen::pedal {

WorkshopPedal::WorkshopPedal(bool timed) {
  auto boot = std::make_unique<Stm32Bootloader>(flash);
  bootloader = boot.get();
  EmulatedPedalOptions options;
  options.timed = timed;
  options.syncEntersBootloader = true;
  device = std::make_shared<EmulatedPedal>(clock, options, std::move(boot));
}

}  // namespace marrowen::pedal
