#include "link/demo_pedal.h"

#include "link/emulated_driver.h"
#include "pedal/workshop_pedal.h"

namespace marrowen {

namespace {
// The demo pedal takes the wire and flash times a pedal would take, so that it answers
// like one.
class DemoDriver final : public EmulatedFtDriver {
 public:
  DemoDriver() { addDevice(pedal_.device, kDemoSerial); }
  ~DemoDriver() override { removeAll(); }  // the device refers to the pedal's clock and flash

 private:
  pedal::WorkshopPedal pedal_{true};
};
}  // namespace

std::unique_ptr<FtDriver> makeDemoDriver() { return std::make_unique<DemoDriver>(); }

}  // namespace marrowen
