#pragma once
// A device that answers known requests (matched on the latest bytes received) with scripted replies, each reply in pieces that
// start at chosen delays after the request's last byte.
#include <algorithm>
#include <string>
#include <vector>

#include "pedal/uart_device.h"

namespace marrowen::test {

class ScriptedDevice final : public pedal::UartDevice {
 public:
  struct Piece {
    std::string bytes;
    std::int64_t delayUs = 0;
  };
  using UartDevice::UartDevice;

  void on(std::vector<std::uint8_t> request, std::vector<Piece> reply) {
    script_.push_back({std::move(request), std::move(reply)});
  }
  // Forgets every scripted answer (the pedal answers differently from now on).
  void clearScript() {
    script_.clear();
    pending_.clear();
  }
  // Sends bytes now, as a pedal that talks without being asked.
  void push(const std::string& bytes) {
    send(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), clock().nowUs());
  }

 protected:
  void onByte(std::uint8_t byte, std::int64_t atUs) override {
    pending_.push_back(byte);
    for (const Entry& e : script_) {
      if (pending_.size() < e.request.size() ||
          !std::equal(e.request.rbegin(), e.request.rend(), pending_.rbegin()))
        continue;
      for (const Piece& p : e.reply)
        send(std::vector<std::uint8_t>(p.bytes.begin(), p.bytes.end()), atUs + p.delayUs);
      pending_.clear();
      return;
    }
  }

 private:
  struct Entry {
    std::vector<std::uint8_t> request;
    std::vector<Piece> reply;
  };
  std::vector<Entry> script_;
  std::vector<std::uint8_t> pending_;
};

}  // namespace marrowen::test
