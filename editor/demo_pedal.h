#pragma once
// The driver behind `--demo`: one emulated pedal listed as an FT230X bridge.
#include <memory>

#include "link/ft_driver.h"

std::unique_ptr<marrowen::FtDriver> makeDemoDriver();
