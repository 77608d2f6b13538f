#pragma once
// Base of the emulated devices: models both directions of a UART at the configured baud
// rate with 8N1 framing (10 bit times per byte), so that bytes arrive when they would on
// a real wire. With `timed` false every byte arrives at once (for fast unit tests).
// Subclasses see each byte at the moment it has arrived and schedule their answers.
#include <cstdint>
#include <deque>
#include <vector>

#include "pedal/clock.h"
#include "pedal/wire_device.h"

namespace marrowen::pedal {

struct UartFaults {
  // Unplug once this many bytes have been sent to the host (-1: never).
  long unplugAfterBytesSent = -1;
  // Unplug once this many bytes have arrived from the host (-1: never).
  long unplugAfterBytesReceived = -1;
};

class UartDevice : public WireDevice {
 public:
  UartDevice(Clock& clock, bool timed);

  bool attached() override;
  void hostWrite(const std::uint8_t* data, std::size_t count) override;
  std::size_t hostQueued() override;
  std::size_t hostRead(std::uint8_t* out, std::size_t max) override;
  void hostPurgeReceive() override;
  void hostPurgeTransmit() override;
  void hostSetBaudRate(std::uint32_t baud) override;

  void unplug() { attached_ = false; }
  // Plugs the device in again: nothing in flight survives, the faults are cleared and the
  // device starts afresh (powered from the bus, it restarted when it was unplugged).
  void replug();
  UartFaults& faults() { return faults_; }
  bool timed() const { return timed_; }
  // Everything the host has sent, in order (for tests that check the wire).
  const std::vector<std::uint8_t>& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  Clock& clock() { return clock_; }
  // Time one byte takes on the wire, in microseconds.
  double byteTimeUs() const;

 protected:
  // Called for each byte from the host, in order, at its arrival time.
  virtual void onByte(std::uint8_t byte, std::int64_t atUs) = 0;
  // Called by replug(): forget any half-received message.
  virtual void restarted() {}
  // Schedule bytes to the host, starting no earlier than atUs, paced by the wire.
  void send(const std::vector<std::uint8_t>& bytes, std::int64_t atUs);
  void send(const char* text, std::int64_t atUs);
  // Deliver every byte that has arrived by now (called before any host-side query).
  void advance();

 private:
  struct Timed {
    std::uint8_t byte;
    std::int64_t atUs;
  };
  Clock& clock_;
  bool timed_;
  bool attached_ = true;
  std::uint32_t baud_ = 115200;
  UartFaults faults_;
  std::deque<Timed> toDevice_;
  std::deque<Timed> toHost_;
  std::int64_t toDeviceFreeUs_ = 0;
  std::int64_t toHostFreeUs_ = 0;
  long sentToHost_ = 0;
  long receivedFromHost_ = 0;
  std::vector<std::uint8_t> received_;
};

// A device that sends back every byte it receives: enough to exercise the transport.
class LoopbackDevice final : public UartDevice {
 public:
  using UartDevice::UartDevice;

 protected:
  void onByte(std::uint8_t byte, std::int64_t atUs) override { send({byte}, atUs); }
};

}  // namespace marrowen::pedal
