// The link's reply readers over the emulated driver, with a receive buffer of a few bytes,
// answered by a device that sends the fuzz input in pieces at chosen times. Every read
// ends within its deadline and says why it failed; a reply sent in one go decodes as the
// decoder reads it whole.
#include <memory>

#include "../link/link_rig.h"
#include "core/reply_decoder.h"
#include "fuzz_input.h"
#include "pedal/uart_device.h"

using namespace marrowen;
using marrowen::fuzz::Expect;

namespace {

// Sends what it is given at the given times, and ignores what the host writes.
class TalkingDevice final : public pedal::UartDevice {
 public:
  using UartDevice::UartDevice;
  void sendAt(std::string_view bytes, std::int64_t atUs) {
    send(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), atUs);
  }

 protected:
  void onByte(std::uint8_t, std::int64_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t mode = in.byte();
  const std::size_t rxSize = 1 + in.byte() % 32;
  const bool textReader = mode & 1;
  const bool inOneGo = mode & 8;

  test::LinkRig rig;
  auto device = std::make_shared<TalkingDevice>(rig.clock, true);
  rig.driver.addDevice(device, "FUZZ1");
  if (!rig.transport.open("FUZZ1")) fuzz::Finding("cannot open");
  rig.transport.rxBuffer.assign(rxSize, 0);
  const bool bootloaderReader = mode & 2;
  rig.link.eepromReadActive = mode & 4;
  rig.link.eepromStartAddress = static_cast<std::uint16_t>(mode << 4);
  if (mode & 16) device->faults().unplugAfterBytesSent = in.byte();

  // Pieces: a delay in milliseconds, a length, the bytes.
  std::string sent;
  std::int64_t atUs = 0;
  while (!in.empty()) {
    const int delayMs = inOneGo ? 0 : in.byte() % 64;
    const std::string_view piece = in.take(1 + in.byte() % 48);
    atUs += delayMs * 1000;
    device->sendAt(piece, atUs);
    sent.append(piece);
  }

  // Limits: the link's own, or small ones from the input, so the deadline and the size
  // cap are reached too.
  ReplyLimits limits = bootloaderReader ? limitsForReply(rig.link.bootloaderReplyLimitMs, 2 * kLinkBufferSize)
                                        : limitsForReply(rig.link.applicationReplyLimitMs, 2 * kLinkBufferSize);
  if (mode & 32) limits = {1 + in.byte() * 4, 1 + in.byte() * 8, std::size_t{1} + in.byte()};

  const std::int64_t start = rig.host.nowMs();
  ReplyResult result;
  if (bootloaderReader) {
    std::uint8_t byte = 0x55;
    const int limitMs = (mode & 32) ? limits.firstByteMs : rig.link.bootloaderReplyLimitMs;
    result = rig.link.readBootloaderByte(byte, limitMs);
    if (result != ReplyResult::Ok) Expect(byte == 0x55, "a failed read changed the byte");
    if (result == ReplyResult::Ok) Expect(!sent.empty() && byte == std::uint8_t(sent[0]), "not the first byte");
  } else if (textReader) {
    std::string text = "untouched";
    result = (mode & 32) ? rig.link.readReplyText(text, limits) : rig.link.readReplyText(text);
    if (result != ReplyResult::Ok) Expect(text == "untouched", "a failed read changed the text");
  } else {
    rig.link.replyBytes = {7, 7};
    result = (mode & 32) ? rig.link.readDspReply(limits) : rig.link.readDspReply();
    if (result != ReplyResult::Ok) {
      Expect(rig.link.replyBytes == std::vector<std::uint8_t>{7, 7}, "a failed read changed replyBytes");
    } else if (inOneGo && !(mode & (16 | 32))) {
      ReplyDecoder whole;
      whole.feed(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size());
      if (!whole.entries().empty()) Expect(rig.link.replyBytes == whole.entries(), "pieces decode differently");
    }
  }
  // Bounded by the reply's overall deadline, overshot by one read pause (100 ms) at most.
  Expect(rig.host.nowMs() - start <= limits.totalMs + 100, "a read outlasted its deadline");
  if (result != ReplyResult::Ok && result != ReplyResult::Cancelled)
    Expect(!rig.link.failureText().empty(), "a failed read without a message");

  // Whatever is left is drained within its limit.
  const std::int64_t drainStart = rig.host.nowMs();
  rig.link.drainStale(500);
  Expect(rig.host.nowMs() - drainStart <= rig.link.settleQuietMs + 500 + 100, "draining outlasted its limit");
  return 0;
}
