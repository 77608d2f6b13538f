#include "link/transport_bootloader_port.h"

#include <chrono>

#include "core/hex_text.h"

namespace marrowen {

bool TransportBootloaderPort::writeBytes(const std::uint8_t* data, std::size_t count) {
  Transport& t = link_.transport();
  for (std::size_t i = 0; i < count; ++i) {
    if (stopped_) return false;
    t.TxBuffer[0] = data[i];
    if (t.WriteFTDevice(1) != 1) return false;
  }
  return true;
}

std::optional<std::uint8_t> TransportBootloaderPort::waitReplyByte(int budgetMs) {
  if (stopped_) return std::nullopt;
  // ReadReplyText waits as long as the link's bootloader limit; this step's budget rules.
  const int limit = link_.bootloaderReplyLimitMs;
  link_.bootloaderReplyLimitMs = budgetMs;
  std::string text;
  const ReplyResult result = link_.ReadReplyText(text);
  link_.bootloaderReplyLimitMs = limit;
  if (stopped_ || result != ReplyResult::Ok || text.size() != 2) return std::nullopt;
  std::uint8_t byte = 0;
  if (HexPairsToBytes(text, &byte, 1) != 1) return std::nullopt;
  return byte;
}

void TransportBootloaderPort::pauseUs(int us) {
  // Shorter than a sleep can be: spin on the clock.
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace marrowen
