#pragma once
// `flash`: a carried firmware image through the bootloader of one pedal or several at
// once. Each pedal has a worker of its own (its own thread, driver, transport, link and
// session); they share nothing but the progress display and the terminal.
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/pedal_access.h"
#include "cli/pedal_rig.h"
#include "cli/terminal.h"

namespace marrowen::cli {

// Flashes every pedal of `serials`; returns the exit code.
int runFlash(const Catalogue::Firmware& firmware, const std::vector<std::string>& serials, PedalAccess& access,
             Terminal& terminal, const RigOptions& options);

}  // namespace marrowen::cli
