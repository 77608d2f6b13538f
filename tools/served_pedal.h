#pragma once
// A workshop pedal served on a pseudo-terminal from a thread of its own: the serial back
// end, or a whole program, can talk to it as to a pedal on a serial port.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "pedal/workshop_pedal.h"
#include "tools/pty_server.h"

namespace marrowen::tools {

class ServedPedal : public pedal::WorkshopPedal {
 public:
  explicit ServedPedal(bool timed) : WorkshopPedal(timed), server_(std::make_unique<PtyServer>(*device)) {}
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

 private:
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

}  // namespace marrowen::tools
