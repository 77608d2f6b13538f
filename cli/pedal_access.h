#pragma once
// How one run of the terminal program reaches pedals: the bridges it can list and the
// drivers that talk to them. The serial back end gives every worker a driver of its own,
// so several pedals can be served at once; an emulated driver is one object and serves
// its workers one after the other.
#include <memory>
#include <string>
#include <vector>

#include "link/ft_driver.h"

namespace marrowen::cli {

struct Bridge {
  std::string serial;
  std::string description;
  std::string port;  // the serial port's path, or what stands for it ("demo")
};

class PedalAccess {
 public:
  virtual ~PedalAccess() = default;
  // The bridges attached now.
  virtual std::vector<Bridge> list() = 0;
  // A driver for one worker, kept for as long as it talks to its pedal.
  virtual std::shared_ptr<FtDriver> driver() = 0;
  // Makes a port that is not listed (named by its path) reachable under its path as
  // serial number; false when this back end has no such ports.
  virtual bool addPort(const std::string& path) {
    (void)path;
    return false;
  }
  // True when drivers of several workers may be used at the same time.
  virtual bool parallel() const { return false; }
};

// The operating system's serial ports (FTDI bridges and MARROWEN_SERIAL_PORTS).
std::unique_ptr<PedalAccess> makeSerialAccess();

// One driver for every worker (the demo pedal, emulated pedals in tests).
class DriverAccess final : public PedalAccess {
 public:
  DriverAccess(std::shared_ptr<FtDriver> driver, std::string port) : driver_(std::move(driver)), port_(std::move(port)) {}
  std::vector<Bridge> list() override;
  std::shared_ptr<FtDriver> driver() override { return driver_; }

 private:
  std::shared_ptr<FtDriver> driver_;
  std::string port_;
};

}  // namespace marrowen::cli
