#include "link/transport_bootloader_port.h"

#include <gtest/gtest.h>

#include <chrono>

#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "link_rig.h"

namespace marrowen {
namespace {

// The pause after a data byte is a real pause: however it waits, it never ends early,
// so the bytes reach the driver one at a time with a gap between them.
TEST(TransportBootloaderPort, PauseLastsAtLeastItsLength) {
  test::LinkRig rig;
  TransportBootloaderPort port{rig.link, rig.host};

  for (int us : {50, 2000}) {
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) port.pauseUs(us);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::microseconds(rounds * us)) << us << " us";
  }
}

}  // namespace
}  // namespace marrowen
