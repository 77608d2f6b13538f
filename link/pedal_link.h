#pragma once
// Messages to the pedal and the readers of its replies, over the transport's buffers.
//
// A reply is assembled in order from all the reads that bring it and decoded as it
// arrives, from its own bytes only. Every wait pumps the host's message loop, sleeps a
// millisecond or a few between queue polls and is bounded; a command that talks to the
// pedal first takes an Exchange, so two exchanges never interleave their bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reply_decoder.h"
#include "link/host.h"
#include "link/transport.h"

namespace marrowen {

enum class ReplyResult {
  Ok,
  Timeout,     // no byte came within the limit, or the reply did not end by its deadline
  LinkFailed,  // a driver call failed (unplugged, closed)
  BadReply,    // a value that is not a decimal number, or a reply past its size cap
  Cancelled,   // cancelWait() ended the wait (Disconnect)
};

// Bounds of one reply: the wait for its first byte, an overall deadline and a size cap.
struct ReplyLimits {
  int firstByteMs = 2000;
  int totalMs = 5000;            // from the start of the wait to the reply's end
  std::size_t maxBytes = 65536;  // a reply that grows past this is refused
  bool logLines = true;          // false: the reply's lines stay out of the log
};

// Limits for a reply of at most maxBytes at 115200 baud: the first-byte limit, then twice
// the reply's wire time and a second of slack for a pedal that pauses between lines.
ReplyLimits limitsForReply(int firstByteMs, std::size_t maxBytes);

class PedalLink {
 public:
  PedalLink(Transport& transport, Host& host);

  // Waits for a reply, decodes it into replyBytes and logs it. On any result but Ok,
  // replyBytes is left as it was; a reply without any value leaves it too, while
  // lastEntries() always holds the values of this reply alone.
  ReplyResult readDspReply();
  ReplyResult readDspReply(const ReplyLimits& limits);
  const std::vector<std::uint8_t>& lastEntries() const { return decoder_.entries(); }
  // How many bytes the last readDspReply() received, whatever became of them.
  std::uint64_t lastReplyByteCount() const { return lastReplyByteCount_; }
  // Waits for a reply and returns it as text in `text`. On any result but Ok, `text` is
  // left as it was.
  ReplyResult readReplyText(std::string& text);
  ReplyResult readReplyText(std::string& text, const ReplyLimits& limits);
  // Waits at most limitMs for the bootloader's one-byte answer and returns its first byte
  // (what came with it in the same read is dropped). On any result but Ok, `byte` is left
  // as it was.
  ReplyResult readBootloaderByte(std::uint8_t& byte, int limitMs);
  // Appends exactly `count` bytes of a longer bootloader answer (Get, Read Memory's data)
  // to `bytes`, all within limitMs; bytes that came beyond them are kept for the next call.
  // `shortPause`, when given, waits a fraction of a millisecond between polls while the
  // bytes are due (their wire time and a few milliseconds more), so a read of many short
  // answers does not lose a millisecond on each; later polls sleep a millisecond.
  ReplyResult readBootloaderBytes(std::vector<std::uint8_t>& bytes, std::size_t count, int limitMs,
                                  const std::function<void()>& shortPause = {}, int shortPauseUs = 0);
  // Waits until the receive queue holds a byte, at most limitMs; the timeout text names
  // the bootloader when it is the bootloader that is awaited.
  ReplyResult waitForFirstByte(int limitMs, bool bootloader = false);
  // Discards what an earlier reply still sends: the queue is emptied and read until the
  // line has been quiet for replyQuietMs or, after a reply that did not end cleanly, for
  // settleQuietMs. A line that never goes quiet within that time plus extraLimitMs gives
  // BadReply. Costs no wait when nothing is queued and the last reply ended cleanly.
  ReplyResult drainStale(int extraLimitMs = 1000);

  // Marks the last reply as not ended cleanly (its caller found it cut short), so the
  // next drainStale() waits for the line to go quiet.
  void markUnsettled() { unsettled_ = true; }

  // Why the last wait or read failed, for the user (empty after a success or a cancel).
  const std::string& failureText() const { return failure_; }

  // Ends a pending wait (Disconnect calls this before closing the device).
  void cancelWait();
  bool waiting() const { return waitDepth_ > 0; }
  bool busy() const { return busy_; }

  // Held by a command while it talks to the pedal; a command that cannot take it (another
  // exchange is running) must not send.
  class Exchange {
   public:
    explicit Exchange(PedalLink& link) : link_(link), owns_(!link.busy_) {
      if (owns_) link_.busy_ = true;
    }
    ~Exchange() {
      if (owns_) link_.busy_ = false;
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    explicit operator bool() const { return owns_; }

   private:
    PedalLink& link_;
    bool owns_;
  };

  Transport& transport() { return transport_; }

  std::vector<std::uint8_t> replyBytes;
  bool eepromReadActive = false;
  std::uint16_t eepromStartAddress = 0;

  // Bounds of the wait for a reply's first byte, in milliseconds.
  int applicationReplyLimitMs = 2000;
  int bootloaderReplyLimitMs = 3000;
  // A reply has ended once the queue stayed dry this long after its last byte (the
  // bootloader's one-byte answers end at the first dry read).
  int replyQuietMs = 30;
  // After a reply that was refused, cut short or late, the rest of it may still come: the
  // pedal is given as long to go on as it is given to start answering (2 s), so bytes
  // later than that are no part of any reply a pedal sends.
  int settleQuietMs = 2000;

 private:
  class WaitScope;
  // Reads until the reply has ended, handing each piece to `take`.
  // pauseMs 0: the first dry read ends the reply.
  ReplyResult readUntilDry(int pauseMs, const ReplyLimits& limits, std::int64_t startMs,
                           const std::function<void(const std::uint8_t*, std::size_t)>& take, std::uint64_t& total);
  ReplyResult fail(ReplyResult result, std::string text);
  ReplyLimits defaultLimits() const;

  Transport& transport_;
  Host& host_;
  ReplyDecoder decoder_;
  bool busy_ = false;
  int waitDepth_ = 0;
  bool cancelRequested_ = false;
  std::vector<std::uint8_t> bootloaderPending_;  // read past a bootloader answer's end
  bool unsettled_ = false;  // the last reply ended abnormally: bytes of it may still come
  std::uint64_t lastReplyByteCount_ = 0;
  std::string failure_;
};

// "within 2 seconds" and the like, for the timeout message.
std::string replyTimeoutText(int limitMs, bool bootloader);

}  // namespace marrowen
