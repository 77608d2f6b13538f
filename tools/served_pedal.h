#pragma once
// An emulated pedal with its bootloader and flash, served on a pseudo-terminal from a
// thread of its own: the serial back end, or a whole program, can talk to it as to a
// pedal on a serial port. Its application reboots into the bootloader on a sync byte, as
// if it had been powered up in upgrade mode.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"
#include "tools/pty_server.h"

namespace marrowen::tools {

class ServedPedal {
 public:
  // `timed`: bytes take their wire time at 115200 baud and the flash its erase and
  // program times.
  explicit ServedPedal(bool timed) {
    auto boot = std::make_unique<pedal::Stm32Bootloader>(flash);
    bootloader = boot.get();
    pedal::EmulatedPedalOptions options;
    options.timed = timed;
    options.syncEntersBootloader = true;
    device = std::make_shared<pedal::EmulatedPedal>(clock, options, std::move(boot));
    server_ = std::make_unique<PtyServer>(*device);
  }
  ~ServedPedal() { stop(); }
  ServedPedal(const ServedPedal&) = delete;
  ServedPedal& operator=(const ServedPedal&) = delete;

  // Creates the terminal and starts serving; false with the reason in `error`.
  bool open(std::string& error) {
    if (!server_->open(error)) return false;
    serving_ = std::thread([this] { server_->run(stop_); });
    return true;
  }
  // Stops serving; afterwards the pedal may be inspected from any thread.
  void stop() {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
  }
  const std::string& path() const { return server_->slavePath(); }

  pedal::SteadyClock clock;
  pedal::FlashMemory flash;
  pedal::Stm32Bootloader* bootloader = nullptr;
  std::shared_ptr<pedal::EmulatedPedal> device;

 private:
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

}  // namespace marrowen::tools
