#include "link/demo_pedal.h"

#include "core/bootloader_frames.h"
#include "link/emulated_driver.h"
#include "pedal/workshop_pedal.h"

namespace marrowen {

namespace {
// The demo pedal takes the wire and flash times a pedal would take, so that it answers
// like one.
class DemoDriver final : public EmulatedFtDriver {
 public:
  explicit DemoDriver(std::span<const std::uint8_t> firmwareSix) {
    if (!firmwareSix.empty()) {
      constexpr std::uint8_t kRuns = 6;
      pedal_.device->state().firmwareVersion = kRuns;
      pedal_.flash.program(pedal::FlashMemory::kBase, firmwareSix);
      pedal_.flash.program(kBootloaderCommands.firmwareNumberAddress, firmwareNumberRecord(kRuns));
    }
    addDevice(pedal_.device, kDemoSerial);
  }
  ~DemoDriver() override { removeAll(); }  // the device refers to the pedal's clock and flash

 private:
  pedal::WorkshopPedal pedal_{true};
};
}  // namespace

std::unique_ptr<FtDriver> makeDemoDriver(std::span<const std::uint8_t> firmwareSix) {
  return std::make_unique<DemoDriver>(firmwareSix);
}

}  // namespace marrowen
