#include "editor/demo_pedal.h"

#include "link/emulated_driver.h"
#include "pedal/uart_device.h"

namespace {
// The emulated devices run on the real clock so that the demo behaves like a pedal.
marrowen::pedal::SteadyClock& demoClock() {
  static marrowen::pedal::SteadyClock clock;
  return clock;
}
}  // namespace

std::unique_ptr<marrowen::FtDriver> MakeDemoDriver() {
  auto driver = std::make_unique<marrowen::EmulatedFtDriver>();
  driver->addDevice(std::make_shared<marrowen::pedal::LoopbackDevice>(demoClock(), true), "MK3DEMO01");
  return driver;
}
