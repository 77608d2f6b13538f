#pragma once
// The driver behind `--demo` (editor and terminal program): one emulated pedal listed as
// an FT230X bridge.
#include <cstdint>
#include <memory>
#include <span>

#include "link/ft_driver.h"

namespace marrowen {

inline constexpr const char* kDemoSerial = "MK3DEMO01";

// The demo pedal runs Firmware 6; `firmwareSix`, its image, is put in the emulated flash
// with its record, so that in its bootloader the pedal holds what it ran, as a real one
// does. Without it the flash is blank.
std::unique_ptr<FtDriver> makeDemoDriver(std::span<const std::uint8_t> firmwareSix = {});

}  // namespace marrowen
