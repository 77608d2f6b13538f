#include "link/demo_pedal.h"

#include "link/emulated_driver.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace marrowen {

namespace {
// The demo pedal runs on the real clock so that it answers like a pedal would. Its
// application reboots into the bootloader on a sync byte, as if it had been powered up
// in upgrade mode, so every command can be tried.
class DemoDriver final : public EmulatedFtDriver {
 public:
  DemoDriver() {
    auto bootloader = std::make_unique<pedal::Stm32Bootloader>(flash_);
    pedal::EmulatedPedalOptions options;
    options.syncEntersBootloader = true;
    addDevice(std::make_shared<pedal::EmulatedPedal>(clock_, options, std::move(bootloader)), kDemoSerial);
  }
  ~DemoDriver() override { removeAll(); }  // the pedal refers to the clock and flash below

 private:
  pedal::SteadyClock clock_;
  pedal::FlashMemory flash_;
};
}  // namespace

std::unique_ptr<FtDriver> makeDemoDriver() { return std::make_unique<DemoDriver>(); }

}  // namespace marrowen
