/*
 * Models each direction as a queue of bytes stamped with their arrival time, paced one byte time
 * apart from when the line falls idle. Device-bound bytes reach onByte only through advance, which
 * host-side queries run first. Host-bound bytes become readable once their stamp has passed.
 */
#include "pedal/uart_device.h"

#include <algorithm>
#include <cstring>

namespace marrowen::pedal {

UartDevice::UartDevice(Clock& clock, bool timed) : clock_(clock), timed_(timed) {}

// 8N1 is ten bit times per byte, 86.8 µs at 115200 baud; untimed it is 0, so every byte is due at
// once.
double UartDevice::byteTimeUs() const { return timed_ ? 10.0e6 / baud_ : 0.0; }

bool UartDevice::attached() {
  advance();
  return attached_;
}

void UartDevice::hostWrite(const std::uint8_t* data, std::size_t count) {
  if (!attached_) return;
  const std::int64_t now = clock_.nowUs();
  // Kept as a double so fractions don't accumulate: three bytes from 0 at 115200 are due at 86,
  // 173 and 260.
  double at = static_cast<double>(std::max(now, toDeviceFreeUs_));
  for (std::size_t i = 0; i < count; ++i) {
    at += byteTimeUs();
    toDevice_.push_back({data[i], static_cast<std::int64_t>(at)});
  }
  toDeviceFreeUs_ = static_cast<std::int64_t>(at);
  // Untimed writes reach onByte before hostWrite returns.
  if (!timed_) advance();
}

void UartDevice::advance() {
  const std::int64_t now = clock_.nowUs();
  while (attached_ && !toDevice_.empty() && toDevice_.front().atUs <= now) {
    Timed t = toDevice_.front();
    toDevice_.pop_front();
    received_.push_back(t.byte);
    // The byte that reaches the limit is still delivered; the loop then stops.
    if (faults_.unplugAfterBytesReceived >= 0 && ++receivedFromHost_ >= faults_.unplugAfterBytesReceived)
      attached_ = false;
    onByte(t.byte, t.atUs);
  }
}

void UartDevice::send(const std::vector<std::uint8_t>& bytes, std::int64_t atUs) {
  double at = static_cast<double>(std::max(atUs, toHostFreeUs_));
  for (std::uint8_t b : bytes) {
    at += byteTimeUs();
    toHost_.push_back({b, static_cast<std::int64_t>(at)});
  }
  toHostFreeUs_ = static_cast<std::int64_t>(at);
}

void UartDevice::send(const char* text, std::int64_t atUs) {
  send(std::vector<std::uint8_t>(text, text + std::strlen(text)), atUs);
}

std::size_t UartDevice::hostQueued() {
  advance();
  const std::int64_t now = clock_.nowUs();
  std::size_t n = 0;
  for (const Timed& t : toHost_) {
    if (t.atUs > now) break;
    // Caps what the host may see at the unplug limit.
    if (faults_.unplugAfterBytesSent >= 0 && sentToHost_ + static_cast<long>(n) >= faults_.unplugAfterBytesSent)
      break;
    ++n;
  }
  return attached_ ? n : 0;
}

std::size_t UartDevice::hostRead(std::uint8_t* out, std::size_t max) {
  const std::size_t n = std::min(max, hostQueued());
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = toHost_.front().byte;
    toHost_.pop_front();
  }
  sentToHost_ += static_cast<long>(n);
  if (faults_.unplugAfterBytesSent >= 0 && sentToHost_ >= faults_.unplugAfterBytesSent)
    attached_ = false;
  return n;
}

void UartDevice::replug() {
  toDevice_.clear();
  toHost_.clear();
  toDeviceFreeUs_ = 0;
  toHostFreeUs_ = 0;
  faults_ = {};
  sentToHost_ = 0;
  receivedFromHost_ = 0;
  attached_ = true;
  restarted();
}

void UartDevice::hostPurgeReceive() {
  advance();
  const std::int64_t now = clock_.nowUs();
  while (!toHost_.empty() && toHost_.front().atUs <= now) toHost_.pop_front();
}

void UartDevice::hostPurgeTransmit() {
  // Bytes already handed to the wire cannot be called back; the bridge's own transmit
  // queue is empty by the time a write returns in this model.
  advance();
}

void UartDevice::hostSetBaudRate(std::uint32_t baud) {
  // Zero is ignored, which keeps byteTimeUs from dividing by it.
  if (baud > 0) baud_ = baud;
}

}  // namespace marrowen::pedal
