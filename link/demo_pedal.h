#pragma once
// The driver behind `--demo` (editor and terminal program): one emulated pedal listed as
// an FT230X bridge.
#include <memory>

#include "link/ft_driver.h"

namespace marrowen {

inline constexpr const char* kDemoSerial = "MK3DEMO01";

std::unique_ptr<FtDriver> makeDemoDriver();

}  // namespace marrowen
