/*
 * Implements the link's reply readers. Each reader first waits in waitForFirstByte until the
 * receive queue holds a byte. Then readUntilDry reads until the line stays dry, handing each piece
 * to a consumer: the reply decoder, a text buffer or a first-byte capture. Every failure passes
 * through fail(), which records text for the user and marks the link unsettled, so the next
 * drainStale() waits for the line to go quiet. Waits nest through WaitScope, which decides when a
 * cancel request is cleared. Bootloader reads keep surplus bytes in bootloaderPending_ between
 * calls.
 */
#include "link/pedal_link.h"

#include <algorithm>
#include <optional>


namespace marrowen {

namespace {
// Pause between reads while a reply comes in: readDspReply polls every 10 ms and readReplyText
// every 100 ms. Either way the reply ends once replyQuietMs have passed without data.
constexpr int kDspReadPauseMs = 10;
constexpr int kTextReadPauseMs = 100;
// The first-byte wait polls every millisecond while a prompt answer is due, then every few
// milliseconds, so that a long wait costs next to no CPU.
constexpr int kPollPauseMs = 1;
constexpr int kSlowPollPauseMs = 4;
constexpr int kPromptAnswerMs = 50;

// Formats a millisecond count for messages: 1000 gives "1 second" and 2000 gives "2 seconds". For
// 2500 the fraction is to_string(1500).substr(1) = "500", trimmed of trailing zeros to "5", so the
// result is "2.5 seconds".
std::string secondsText(int ms) {
  if (ms == 1000) return "1 second";
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps the fraction three digits wide with its leading zeros: 1050 gives "050",
    // trimmed to "05", so the text is "1.05 seconds".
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
  // Waits nest (readDspReply runs waitForFirstByte and readUntilDry inside its own scope), so only
  // the outermost scope touches the flag. A cancel raised during an inner wait is still set when
  // control returns to the outer one, and it is cleared only when the outermost wait ends.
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

// A cancel made outside any wait is dropped, so it cannot end a wait started later.
void PedalLink::cancelWait() {
  if (waitDepth_ > 0) cancelRequested_ = true;
}

// Example: maxBytes 1000 gives wireMs 10000 / 115 + 1 = 87. With firstByteMs 2000, the reply must
// end by 2000 + 174 + 1000 = 3174 ms after its wait began. The +1 keeps wireMs at least 1 even for
// maxBytes 0.
ReplyLimits limitsForReply(int firstByteMs, std::size_t maxBytes) {
  // 10 bits a byte at 115200 baud: 11.52 bytes a millisecond.
  const auto wireMs = static_cast<int>(maxBytes * 10 / 115 + 1);
  return {firstByteMs, firstByteMs + 2 * wireMs + 1000, maxBytes};
}

ReplyLimits PedalLink::defaultLimits() const {
  // Without a known length, a reply may be as long as a whole EEPROM read (about 82 KB).
  return limitsForReply(applicationReplyLimitMs, 2 * kLinkBufferSize);
}

// For LinkFailed the given text is ignored: the transport's own error is used, with a generic
// fallback. A cancel leaves failure_ as the wait left it (cleared at its start). Every failure, a
// cancel included, marks the link unsettled, because bytes of the broken-off reply may still
// arrive.
ReplyResult PedalLink::fail(ReplyResult result, std::string text) {
  if (result == ReplyResult::LinkFailed) {
    text = transport_.takeError();
    if (text.empty()) text = "The connection to the pedal failed. Check the USB cable, then Scan and Connect again.";
  }
  if (result != ReplyResult::Cancelled) failure_ = std::move(text);
  unsettled_ = true;
  return result;
}

// The queue is tested before the deadline, so a byte already queued when time runs out still
// counts. Polls come every millisecond for the first kPromptAnswerMs after the start, then every
// kSlowPollPauseMs, with each sleep cut to the time left. A limit of 0 gives one queue check and
// then Timeout.
ReplyResult PedalLink::waitForFirstByte(int limitMs, bool bootloader) {
  WaitScope scope(*this);
  failure_.clear();
  const std::int64_t start = host_.nowMs();
  const std::int64_t deadline = start + limitMs;
  while (true) {
    host_.processEvents();
    if (cancelRequested_) return fail(ReplyResult::Cancelled, {});
    std::uint32_t queued = 0;
    if (!transport_.queued(queued)) return fail(ReplyResult::LinkFailed, {});
    if (queued > 0) return ReplyResult::Ok;
    if (host_.nowMs() >= deadline) return fail(ReplyResult::Timeout, replyTimeoutText(limitMs, bootloader));
    const std::int64_t now = host_.nowMs();
    const int pause = now - start < kPromptAnswerMs ? kPollPauseMs : kSlowPollPauseMs;
    host_.sleepMs(static_cast<int>(std::min<std::int64_t>(pause, deadline - now)));
  }
}

// With nothing queued after a clean reply, no time is spent. Otherwise quietMs without data must
// pass, counted from the start, so even an empty line costs 30 ms, or 2000 ms when unsettled. With
// the default extraLimitMs, a line still sending 1030 or 3000 ms after the start gives BadReply.
ReplyResult PedalLink::drainStale(int extraLimitMs) {
  WaitScope scope(*this);
  failure_.clear();
  std::uint32_t queued = 0;
  if (!transport_.queued(queued)) return fail(ReplyResult::LinkFailed, {});
  if (queued == 0 && !unsettled_) return ReplyResult::Ok;
  const int quietMs = unsettled_ ? settleQuietMs : replyQuietMs;
  const int limitMs = quietMs + extraLimitMs;
  const std::int64_t start = host_.nowMs();
  std::int64_t lastDataMs = start;
  std::uint64_t discarded = 0;
  while (host_.nowMs() - lastDataMs < quietMs) {
    host_.processEvents();
    if (cancelRequested_) return fail(ReplyResult::Cancelled, {});
    if (host_.nowMs() - start >= limitMs)
      return fail(ReplyResult::BadReply,
                  "The pedal keeps sending data and does not take a new command. Switch the pedal off and on, "
                  "then try again.");
    // The bytes read here are only counted; their content is never looked at.
    const std::uint32_t n = transport_.read();
    if (!transport_.lastReadOk()) return fail(ReplyResult::LinkFailed, {});
    if (n > 0) {
      discarded += n;
      lastDataMs = host_.nowMs();
    }
    host_.sleepMs(kPollPauseMs);
  }
  if (discarded > 0) host_.log("discarded " + std::to_string(discarded) + " bytes of an earlier reply", true);
  // Only a full quiet period clears the unsettled mark; each failure above sets it again through
  // fail().
  unsettled_ = false;
  return ReplyResult::Ok;
}

// Each read lands in rx at offset, and take receives exactly that piece, so the reply reaches the
// consumer in order. The total deadline counts from startMs, which callers take before the
// first-byte wait, so that wait uses up part of limits.totalMs.
ReplyResult PedalLink::readUntilDry(int pauseMs, const ReplyLimits& limits, std::int64_t startMs,
                                    const std::function<void(const std::uint8_t*, std::size_t)>& take,
                                    std::uint64_t& total) {
  WaitScope scope(*this);
  std::vector<std::uint8_t>& rx = transport_.rxBuffer;
  std::size_t offset = 0;  // the reply is laid out in order; past the end it starts over
  std::int64_t lastDataMs = host_.nowMs();
  while (true) {
    host_.processEvents();
    if (cancelRequested_) return fail(ReplyResult::Cancelled, {});
    const std::int64_t readAtMs = host_.nowMs();
    const std::uint32_t n = transport_.read(offset);
    if (!transport_.lastReadOk()) return fail(ReplyResult::LinkFailed, {});
    if (n > 0) {
      take(rx.data() + offset, n);
      total += n;
      offset += n;
      // Once offset reaches the end of rx, the next read starts again at its front.
      if (offset >= rx.size()) offset = 0;
      // readAtMs is taken before the read, so the quiet time runs from when the last data was
      // fetched.
      lastDataMs = readAtMs;
      // The cap is tested after take, so the consumer has already seen the piece that crossed it.
      if (total > limits.maxBytes)
        return fail(ReplyResult::BadReply, "The pedal's reply is longer than the " + std::to_string(limits.maxBytes) +
                                               " bytes this command expects; it was not used. Try again.");
    }
    const bool firstDryReadEnds = pauseMs == 0;
    if (!firstDryReadEnds) host_.sleepMs(pauseMs);
    // Example with pauseMs 10 and replyQuietMs 30. Data fetched at t0 is followed by a sleep to
    // t10, a dry read and a sleep to t20 (not yet quiet), then a dry read and a sleep to t30. That
    // ends the reply on the second dry read.
    if (n == 0 && (firstDryReadEnds || host_.nowMs() - lastDataMs >= replyQuietMs)) break;
    // The deadline is tested after the end-of-reply test, so a reply that ends on the same pass is
    // still accepted.
    if (host_.nowMs() - startMs >= limits.totalMs)
      return fail(ReplyResult::Timeout, "The pedal's reply did not end within " + secondsText(limits.totalMs) +
                                            "; it was not used. Check the USB cable, then try again.");
  }
  return ReplyResult::Ok;
}

ReplyResult PedalLink::readDspReply() { return readDspReply(defaultLimits()); }

// The decoder and byte count are reset first, so lastEntries() and lastReplyByteCount() describe
// this reply alone, even when the first-byte wait fails. start is taken before that wait, so
// limits.totalMs covers both the wait and the reading.
ReplyResult PedalLink::readDspReply(const ReplyLimits& limits) {
  WaitScope scope(*this);
  decoder_.reset();
  lastReplyByteCount_ = 0;
  const std::int64_t start = host_.nowMs();
  ReplyResult result = waitForFirstByte(limits.firstByteMs);
  if (result != ReplyResult::Ok) return result;
  transport_.purgeTransmit();
  std::uint64_t total = 0;
  result = readUntilDry(
      kDspReadPauseMs, limits, start, [this](const std::uint8_t* p, std::size_t n) { decoder_.feed(p, n); }, total);
  // The count is stored before the result is tested, so a timed-out reply still reports how many
  // bytes came.
  lastReplyByteCount_ = total;
  if (result != ReplyResult::Ok) {
    decoder_.reset();
    return result;
  }
  // The rest of the bad reply is purged from the receive queue, and the decoder's error text is
  // copied before the reset.
  if (decoder_.failed()) {
    transport_.purgeReceive();
    const std::string text = decoder_.errorText();
    decoder_.reset();
    return fail(ReplyResult::BadReply, text);
  }
  const std::size_t count = decoder_.entries().size();
  // An answer with no values keeps the earlier replyBytes, while lastEntries() shows this reply's
  // empty set.
  if (count > 0) replyBytes = decoder_.entries();
  if (limits.logLines)
    for (const std::string& line : replyLogLines(count, replyBytes, eepromReadActive, eepromStartAddress))
      host_.log(line, true);
  transport_.purgeReceive();
  unsettled_ = false;
  return ReplyResult::Ok;
}

ReplyResult PedalLink::readReplyText(std::string& text) { return readReplyText(text, defaultLimits()); }

// Nothing is decoded here: every byte is appended as text, and text is replaced only on success.
ReplyResult PedalLink::readReplyText(std::string& text, const ReplyLimits& limits) {
  WaitScope scope(*this);
  const std::int64_t start = host_.nowMs();
  ReplyResult result = waitForFirstByte(limits.firstByteMs);
  if (result != ReplyResult::Ok) return result;
  std::string collected;
  std::uint64_t total = 0;
  result = readUntilDry(
      kTextReadPauseMs, limits, start,
      [&](const std::uint8_t* p, std::size_t n) { collected.append(reinterpret_cast<const char*>(p), n); }, total);
  if (result != ReplyResult::Ok) return result;
  host_.log("num of bytes received: " + std::to_string(total), true);
  transport_.purgeReceive();
  unsettled_ = false;
  text = std::move(collected);
  return ReplyResult::Ok;
}

// Pending bytes of an earlier multi-byte read are dropped first, so they cannot be taken for this
// answer. A pause of 0 makes the first dry read end the answer. The byte kept is the first of the
// first piece read; the rest is only counted.
ReplyResult PedalLink::readBootloaderByte(std::uint8_t& byte, int limitMs) {
  WaitScope scope(*this);
  bootloaderPending_.clear();
  const std::int64_t start = host_.nowMs();
  const ReplyLimits limits = limitsForReply(limitMs, 2 * kLinkBufferSize);
  ReplyResult result = waitForFirstByte(limitMs, true);
  if (result != ReplyResult::Ok) return result;
  std::optional<std::uint8_t> first;
  std::uint64_t total = 0;
  result = readUntilDry(
      0, limits, start,
      [&](const std::uint8_t* p, std::size_t) {
        if (!first) first = *p;
      },
      total);
  if (result != ReplyResult::Ok) return result;
  host_.log("num of bytes received: " + std::to_string(total), true);
  transport_.purgeReceive();
  unsettled_ = false;
  byte = *first;
  return ReplyResult::Ok;
}

// want counts from the bytes already in the vector, so each call appends count more. Bytes already
// pending are used before any read, and if they cover the request no read happens at all. The
// deadline starts after that step.
ReplyResult PedalLink::readBootloaderBytes(std::vector<std::uint8_t>& bytes, std::size_t count, int limitMs,
                                          const std::function<void()>& shortPause, int shortPauseUs) {
  WaitScope scope(*this);
  failure_.clear();
  const std::size_t want = bytes.size() + count;
  const auto takePending = [&] {
    // Takes only what is still missing; the remainder stays pending, in order, for the next call.
    const std::size_t n = std::min(bootloaderPending_.size(), want - bytes.size());
    bytes.insert(bytes.end(), bootloaderPending_.begin(), bootloaderPending_.begin() + static_cast<std::ptrdiff_t>(n));
    bootloaderPending_.erase(bootloaderPending_.begin(), bootloaderPending_.begin() + static_cast<std::ptrdiff_t>(n));
  };
  takePending();
  const std::int64_t deadline = host_.nowMs() + limitMs;
  // 87 us a byte at 115200 baud, and 5 ms for the answer to start.
  long shortPolls = shortPause && shortPauseUs > 0 ? static_cast<long>((count * 87 + 5000) / shortPauseUs) : 0;
  // Example: count 12 and shortPauseUs 100 give (12 * 87 + 5000) / 100 = 60 short pauses, about 6
  // ms, before polls fall back to 1 ms sleeps. Without shortPause, or with shortPauseUs 0, every
  // dry poll sleeps 1 ms.
  while (bytes.size() < want) {
    host_.processEvents();
    if (cancelRequested_) return fail(ReplyResult::Cancelled, {});
    const std::uint32_t n = transport_.read();
    if (!transport_.lastReadOk()) return fail(ReplyResult::LinkFailed, {});
    if (n > 0) {
      // Each read's bytes go to the pending queue first and the loop continues without testing the
      // deadline, so a line that keeps delivering is read on until enough bytes are taken.
      bootloaderPending_.insert(bootloaderPending_.end(), transport_.rxBuffer.begin(), transport_.rxBuffer.begin() + n);
      takePending();
      continue;
    }
    if (host_.nowMs() >= deadline) return fail(ReplyResult::Timeout, replyTimeoutText(limitMs, true));
    // The post-decrement makes exactly shortPolls short pauses run; every later dry poll sleeps
    // kPollPauseMs.
    if (shortPolls-- > 0) shortPause();
    else host_.sleepMs(kPollPauseMs);
  }
  return ReplyResult::Ok;
}

}  // namespace marrowen
