#pragma once
// The editor's link over the emulated driver, on a manual clock.
#include "link/emulated_driver.h"
#include "link/pedal_link.h"
#include "link/transport.h"
#include "pedal/clock.h"
#include "virtual_host.h"

namespace marrowen::test {

struct LinkRig {
  pedal::ManualClock clock;
  VirtualHost host{clock};
  EmulatedFtDriver driver;
  Transport transport{driver};
  PedalLink link{transport, host};
};

}  // namespace marrowen::test
