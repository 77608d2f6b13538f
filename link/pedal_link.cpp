#include "link/pedal_link.h"

#include <algorithm>

#include "core/hex_text.h"

namespace marrowen {

namespace {
constexpr int kDspReadPauseMs = 10;
constexpr int kTextReadPauseMs = 100;
// The first-byte wait polls every millisecond while a prompt answer is due, then every few
// milliseconds, so that a long wait costs next to no CPU.
constexpr int kPollPauseMs = 1;
constexpr int kSlowPollPauseMs = 4;
constexpr int kPromptAnswerMs = 50;

std::string secondsText(int ms) {
  if (ms == 1000) return "1 second";
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " seconds";
}
}  // namespace

std::string replyTimeoutText(int limitMs, bool bootloader) {
  if (bootloader)
    return "The pedal's bootloader did not answer within " + secondsText(limitMs) +
           ". Check the USB cable and that the pedal is in upgrade mode, then try again.";
  return "The pedal did not answer within " + secondsText(limitMs) +
         ". Check the USB cable and that the pedal is powered, then try again.";
}

// Marks a wait in progress; the outermost one starts with no cancel pending.
class PedalLink::WaitScope {
 public:
  explicit WaitScope(PedalLink& link) : link_(link) {
    if (link_.waitDepth_++ == 0) link_.cancelRequested_ = false;
  }
  ~WaitScope() {
    if (--link_.waitDepth_ == 0) link_.cancelRequested_ = false;
  }

 private:
  PedalLink& link_;
};

PedalLink::PedalLink(Transport& transport, Host& host) : transport_(transport), host_(host) {}

void PedalLink::cancelWait() {
  if (waitDepth_ > 0) cancelRequested_ = true;
}

std::uint32_t PedalLink::sendHexCommand(std::string_view text, std::uint32_t n) {
  hexPairsToBytes(text, transport_.txBuffer.data(),
                  std::min<std::size_t>(n, transport_.txBuffer.size()));
  return transport_.writeDevice(n);
}

std::uint32_t PedalLink::writeDspMessage(std::string_view prefix, std::uint16_t word,
                                         std::int32_t value) {
  std::string text(prefix);
  text += hexField(word, 4);
  text += hexField(static_cast<std::uint32_t>(value), 8);
  const auto n = static_cast<std::uint8_t>(text.size() / 2);
  host_.log("write to DSP msg: " + text, true);
  return sendHexCommand(text, n);
}

ReplyResult PedalLink::waitForFirstByte(int limitMs) {
  WaitScope scope(*this);
  const std::int64_t start = host_.nowMs();
  const std::int64_t deadline = start + limitMs;
  while (true) {
    host_.processEvents();
    if (cancelRequested_) return ReplyResult::Cancelled;
    if (transport_.getQueueStatus() != FT_OK) return ReplyResult::LinkFailed;
    if (transport_.rxQueueCount > 0) return ReplyResult::Ok;
    if (host_.nowMs() >= deadline) {
      host_.showMessage(replyTimeoutText(limitMs, bootloaderMode));
      return ReplyResult::Timeout;
    }
    const std::int64_t now = host_.nowMs();
    const int pause = now - start < kPromptAnswerMs ? kPollPauseMs : kSlowPollPauseMs;
    host_.sleepMs(static_cast<int>(std::min<std::int64_t>(pause, deadline - now)));
  }
}

ReplyResult PedalLink::readUntilDry(int pauseMs,
                                    const std::function<void(const std::uint8_t*, std::size_t)>& take,
                                    std::uint64_t& total) {
  WaitScope scope(*this);
  std::vector<std::uint8_t>& rx = transport_.rxBuffer;
  std::size_t offset = 0;  // the reply is laid out in order; past the end it starts over
  std::int64_t lastDataMs = host_.nowMs();
  while (true) {
    host_.processEvents();
    if (cancelRequested_) return ReplyResult::Cancelled;
    const std::int64_t readAtMs = host_.nowMs();
    const std::uint32_t n = transport_.readDevice(static_cast<std::uint32_t>(rx.size()), offset);
    if (transport_.lastReadStatus() != FT_OK) return ReplyResult::LinkFailed;
    if (n > 0) {
      take(rx.data() + offset, n);
      total += n;
      offset += n;
      if (offset >= rx.size()) offset = 0;
      lastDataMs = readAtMs;
    }
    if (!bootloaderMode) host_.sleepMs(pauseMs);
    if (n == 0 && (bootloaderMode || host_.nowMs() - lastDataMs >= replyQuietMs)) break;
  }
  return ReplyResult::Ok;
}

ReplyResult PedalLink::readDspReply() {
  WaitScope scope(*this);
  ReplyResult result = waitForFirstByte(replyLimitMs());
  if (result != ReplyResult::Ok) return result;
  transport_.purgeTransmit();
  decoder_.reset();
  std::uint64_t total = 0;
  result = readUntilDry(
      kDspReadPauseMs, [this](const std::uint8_t* p, std::size_t n) { decoder_.feed(p, n); }, total);
  if (result != ReplyResult::Ok) return result;
  if (decoder_.failed()) {
    transport_.purgeReceive();
    host_.showMessage(decoder_.errorText());
    return ReplyResult::BadReply;
  }
  const std::size_t count = decoder_.entries().size();
  if (count > 0) replyBytes = decoder_.entries();
  for (const std::string& line : replyLogLines(count, replyBytes, eepromReadActive, eepromStartAddress))
    host_.log(line, true);
  transport_.purgeReceive();
  return ReplyResult::Ok;
}

ReplyResult PedalLink::readReplyText(std::string& text) {
  WaitScope scope(*this);
  ReplyResult result = waitForFirstByte(replyLimitMs());
  if (result != ReplyResult::Ok) return result;
  std::string collected;
  std::uint64_t total = 0;
  result = readUntilDry(
      kTextReadPauseMs,
      [&](const std::uint8_t* p, std::size_t n) {
        if (bootloaderMode) {
          if (collected.empty()) collected = bytesToHex(p, 1);
        } else {
          collected.append(reinterpret_cast<const char*>(p), n);
        }
      },
      total);
  if (result != ReplyResult::Ok) return result;
  host_.log("num of bytes received: " + std::to_string(total), true);
  transport_.purgeReceive();
  text = std::move(collected);
  return ReplyResult::Ok;
}

}  // namespace marrowen
