// The link's reply readers over the emulated driver, with a receive buffer of a few bytes,
// answered by a device that sends the fuzz input in pieces at chosen times. Every read
// ends within its bounds; a reply sent in one go decodes as the decoder reads it whole.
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
  if (rig.transport.Open_USB_Device_By_Serial_Number("FUZZ1") != FT_OK) fuzz::Finding("cannot open");
  rig.transport.RxBuffer.assign(rxSize, 0);
  rig.link.BootloaderMode = mode & 2;
  rig.link.EepromReadActive = mode & 4;
  rig.link.EepromStartAddress = static_cast<std::uint16_t>(mode << 4);
  if (mode & 16) device->faults().unplugAfterBytesSent = in.byte();

  // Pieces: a delay in milliseconds, a length, the bytes.
  std::string sent;
  std::int64_t atUs = 0;
  std::int64_t delaysMs = 0;
  while (!in.empty()) {
    const int delayMs = inOneGo ? 0 : in.byte() % 64;
    const std::string_view piece = in.take(1 + in.byte() % 48);
    atUs += delayMs * 1000;
    delaysMs += delayMs;
    device->sendAt(piece, atUs);
    sent.append(piece);
  }

  const std::int64_t start = rig.host.nowMs();
  ReplyResult result;
  if (textReader) {
    std::string text = "untouched";
    result = rig.link.ReadReplyText(text);
    if (result != ReplyResult::Ok) Expect(text == "untouched", "a failed read changed the text");
  } else {
    rig.link.ReplyBytes = {7, 7};
    result = rig.link.ReadDspReply();
    if (result != ReplyResult::Ok) {
      Expect(rig.link.ReplyBytes == std::vector<std::uint8_t>{7, 7}, "a failed read changed ReplyBytes");
    } else if (inOneGo && !rig.link.BootloaderMode && !(mode & 16)) {
      ReplyDecoder whole;
      whole.feed(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size());
      if (!whole.entries().empty()) Expect(rig.link.ReplyBytes == whole.entries(), "pieces decode differently");
    }
  }
  // Bounded: the first-byte limit, the pauses the pieces asked for, their wire time and the
  // quiet time that ends a reply, with room for the readers' own pauses.
  // A receive buffer of n bytes takes at most n bytes per read, and each read may pause
  // (100 ms at most).
  const auto bytes = static_cast<std::int64_t>(sent.size());
  const std::int64_t wireMs = bytes / 10 + 1;
  const std::int64_t readsMs = (bytes / static_cast<std::int64_t>(rxSize) + 2) * 100;
  const std::int64_t bound = rig.link.replyLimitMs() + delaysMs + wireMs + readsMs + 2 * rig.link.replyQuietMs;
  Expect(rig.host.nowMs() - start <= bound, "a read outlasted its bounds");
  if (result == ReplyResult::Timeout || result == ReplyResult::BadReply)
    Expect(!rig.host.messages.empty(), "a failed read without a message");
  return 0;
}
