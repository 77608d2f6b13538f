#include "link/transport_bootloader_port.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace marrowen {
namespace {
// Linux lets a sleep end up to 50 us late by default, which would stretch the pause
// after a data byte past the byte's own wire time and leave the wire idle between bytes.
// A slack of 1 us keeps the pause close to its length; it applies to this thread only.
void narrowTimerSlack() {
#if defined(__linux__)
  thread_local const bool narrowed = prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL) == 0;
  (void)narrowed;
#endif
}
}  // namespace

bool TransportBootloaderPort::writeBytes(const std::uint8_t* data, std::size_t count) {
  // Each byte goes out alone, so the bootloader's pacing holds between bytes.
  for (std::size_t i = 0; i < count; ++i) {
    if (stopped_) return false;
    if (!link_.transport().write({data + i, 1})) return false;
  }
  return true;
}

std::optional<std::uint8_t> TransportBootloaderPort::waitReplyByte(int budgetMs) {
  timedOut_ = false;
  if (stopped_) return std::nullopt;
  std::uint8_t byte = 0;
  const ReplyResult result = link_.readBootloaderByte(byte, budgetMs);
  timedOut_ = result == ReplyResult::Timeout;
  if (stopped_ || result != ReplyResult::Ok) return std::nullopt;
  return byte;
}

void TransportBootloaderPort::pauseUs(int us) {
  // A real sleep: the core is free meanwhile, and the sleep lasts at least its length, so
  // the bytes still reach the driver one at a time. (A system that sleeps only in whole
  // milliseconds would need a high-resolution timer here.)
  narrowTimerSlack();
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace marrowen
