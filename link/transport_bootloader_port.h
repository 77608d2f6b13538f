#pragma once
// The bootloader client's port over the pedal link: each byte goes out alone, and each
// answer is the first byte of what the bootloader sends.
#include "link/bootloader_client.h"
#include "link/host.h"
#include "link/pedal_link.h"

namespace marrowen {

class TransportBootloaderPort final : public BootloaderPort {
 public:
  TransportBootloaderPort(PedalLink& link, Host& host) : link_(link), host_(host) {}

  bool writeBytes(const std::uint8_t* data, std::size_t count) override;
  std::optional<std::uint8_t> waitReplyByte(int budgetMs) override;
  bool lastWaitTimedOut() const override { return timedOut_; }
  void sleepMs(int ms) override { host_.sleepMs(ms); }
  void pauseUs(int us) override;

  // Makes every further write and wait fail at once (the user stopped the upgrade);
  // resume() allows them again.
  void stop() { stopped_ = true; }
  void resume() { stopped_ = false; }
  bool stopped() const { return stopped_; }

 private:
  PedalLink& link_;
  Host& host_;
  bool stopped_ = false;
  bool timedOut_ = false;
};

}  // namespace marrowen
