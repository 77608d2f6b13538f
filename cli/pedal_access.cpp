/*
 * Two ways to reach pedals. SerialAccess lists the system's serial ports plus any added by path,
 * and gives each worker a new serial driver, so workers may run in parallel. DriverAccess lists
 * the bridges of its one shared driver through a temporary link stack and reports them all under
 * one port name.
 */
#include "cli/pedal_access.h"

#include "link/pedal_stack.h"
#include "link/qt/qt_host.h"
#include "link/serial/serial_ft_driver.h"

namespace marrowen::cli {

namespace {

class SerialAccess final : public PedalAccess {
 public:
  std::vector<Bridge> list() override {
    std::vector<Bridge> bridges;
    // Ports added with addPort are passed to the lister, so they appear in the list as well.
    for (const SerialPortEntry& e : listSerialPorts(extra_)) bridges.push_back({e.serial, e.description, e.path});
    return bridges;
  }
  // A new driver on each call, carrying the added ports. This is why parallel() can say true.
  std::shared_ptr<FtDriver> driver() override { return std::make_shared<SerialFtDriver>(extra_); }
  bool addPort(const std::string& path) override {
    // The path is used as serial, description and path, so a port named by its path is found under
    // that path.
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
  // Listed through the link as the editor lists them; nothing is opened.
  QtHost host;
  PedalStack stack(*driver_, host);
  std::vector<Bridge> bridges;
  for (const ListedBridge& listed : stack.connection.list().bridges)
    bridges.push_back({listed.serial, listed.description, port_});
  return bridges;
}

}  // namespace marrowen::cli
