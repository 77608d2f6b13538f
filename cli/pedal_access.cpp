#include "cli/pedal_access.h"

#include "link/serial/serial_ft_driver.h"

namespace marrowen::cli {

namespace {

class SerialAccess final : public PedalAccess {
 public:
  std::vector<Bridge> list() override {
    std::vector<Bridge> bridges;
    for (const SerialPortEntry& e : listSerialPorts(extra_)) bridges.push_back({e.serial, e.description, e.path});
    return bridges;
  }
  std::shared_ptr<FtDriver> driver() override { return std::make_shared<SerialFtDriver>(extra_); }
  bool addPort(const std::string& path) override {
    extra_.push_back({path, path, path});
    return true;
  }
  bool parallel() const override { return true; }

 private:
  std::vector<SerialPortEntry> extra_;
};

}  // namespace

std::unique_ptr<PedalAccess> makeSerialAccess() { return std::make_unique<SerialAccess>(); }

std::vector<Bridge> DriverAccess::list() {
  std::vector<Bridge> bridges;
  std::uint32_t count = 0;
  if (driver_->countDevices(count) != FT_OK) return bridges;
  for (std::uint32_t i = 0; i < count; ++i) {
    char serial[kListTextSize] = {};
    char description[kListTextSize] = {};
    if (driver_->serialByIndex(i, serial) != FT_OK || driver_->descriptionByIndex(i, description) != FT_OK) continue;
    bridges.push_back({serial, description, port_});
  }
  return bridges;
}

}  // namespace marrowen::cli
