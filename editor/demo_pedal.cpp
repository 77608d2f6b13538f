#include "editor/demo_pedal.h"

#include "link/emulated_driver.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {
// The demo pedal runs on the real clock so that it answers like a pedal would. Its
// application reboots into the bootloader on a sync byte, as if it had been powered up
// in upgrade mode, so every command of the editor can be tried.
class DemoDriver final : public marrowen::EmulatedFtDriver {
 public:
  DemoDriver() {
    auto bootloader = std::make_unique<marrowen::pedal::Stm32Bootloader>(flash_);
    marrowen::pedal::EmulatedPedalOptions options;
    options.syncEntersBootloader = true;
    addDevice(std::make_shared<marrowen::pedal::EmulatedPedal>(clock_, options, std::move(bootloader)),
              "MK3DEMO01");
  }
  ~DemoDriver() override { removeAll(); }  // the pedal refers to the clock and flash below

 private:
  marrowen::pedal::SteadyClock clock_;
  marrowen::pedal::FlashMemory flash_;
};
}  // namespace

std::unique_ptr<marrowen::FtDriver> makeDemoDriver() { return std::make_unique<DemoDriver>(); }
