/*
 * Runs the bootloader protocol over a BootloaderPort. Each public step goes through guarded(),
 * which sets busy_ so that a second step started while the port waits (it keeps the window
 * responsive) is refused. writeFirmware runs split, erase, image and record under one guard by
 * calling the Unguarded forms directly. Commands go byte by byte with pauses, and expectAck turns
 * the one reply byte into a BootloaderResult that names the step. flashAddress is shared state:
 * the write steps set it before sendWriteCommandUnguarded, whose address frame is built from it,
 * and target_ names the step in failure texts.
 */
#include "link/bootloader_client.h"

#include <utility>

#include "core/hex_text.h"

namespace marrowen {
namespace {
// kByteGapMs follows each byte sent alone. kReplyPauseMs and kGoReplyPauseMs come after a whole
// command or frame, before its answer is awaited, and the Go steps wait longer.
constexpr int kByteGapMs = 1;
constexpr int kReplyPauseMs = 20;
constexpr int kGoReplyPauseMs = 100;

// "0x" followed by the address's hex field, used in failure texts when no target_ names the step.
std::string addressText(std::uint32_t address) { return "0x" + hexField(address, 8); }
}  // namespace

BootloaderClient::BootloaderClient(BootloaderPort& port, BootloaderLog log, BootloaderBudgets budgets)
    : port_(port), log_(std::move(log)), budgets_(budgets) {}

template <typename Step>
BootloaderResult BootloaderClient::guarded(Step step) {
  // The refusal does not touch the port; busy_ is cleared when the step returns, whether it
  // succeeded or not.
  if (busy_) return {false, "The bootloader is busy with another step; wait until it has finished."};
  busy_ = true;
  BootloaderResult result = step();
  busy_ = false;
  return result;
}

BootloaderResult BootloaderClient::eraseFlash() {
  return guarded([&] { return eraseFlashUnguarded(); });
}
BootloaderResult BootloaderClient::writeImage(const ChunkedImage& image,
                                              const std::function<void(int, int)>& progress) {
  return guarded([&] { return writeImageUnguarded(image, progress); });
}
BootloaderResult BootloaderClient::writeFirmwareNumber(std::uint8_t number) {
  return guarded([&] { return writeFirmwareNumberUnguarded(number); });
}
BootloaderResult BootloaderClient::sendGoCommand() {
  return guarded([&] { return sendGoCommandUnguarded(); });
}
BootloaderResult BootloaderClient::sendWriteCommand() {
  return guarded([&] { return sendWriteCommandUnguarded(); });
}

BootloaderResult BootloaderClient::writeFirmware(std::span<const std::uint8_t> image,
                                                 std::uint8_t number,
                                                 const std::function<void(int, int)>& progress) {
  // One guard covers the whole sequence, and each step after a failure is skipped, with the
  // failing result returned as is. A refused image stops before anything is erased.
  return guarded([&]() -> BootloaderResult {
    const ChunkedImage split = splitImage(image);
    if (split.refusal != ImageRefusal::None) return {false, imageRefusalText(split)};
    if (BootloaderResult r = eraseFlashUnguarded(); !r) return r;
    if (BootloaderResult r = writeImageUnguarded(split, progress); !r) return r;
    return writeFirmwareNumberUnguarded(number);
  });
}

// Forwards to the free marrowen::splitImage and only adds logging. A refused image logs its
// refusal text and is returned unchanged; otherwise each chunk's index, hex bytes and size are
// logged.
ChunkedImage BootloaderClient::splitImage(std::span<const std::uint8_t> image) {
  ChunkedImage split = marrowen::splitImage(image);
  if (split.refusal != ImageRefusal::None) {
    debugLog(imageRefusalText(split));
    return split;
  }
  debugLog("num of chunks: " + std::to_string(split.fullChunks));
  debugLog("num of bytes last chunk: " + std::to_string(split.restBytes));
  for (std::size_t i = 0; i < split.chunks.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = split.chunks[i].bytes;
    if (i + 1 == split.chunks.size()) debugLog("num of bytes last chunk: " + std::to_string(bytes.size()));
    appendLogLine("chunk from string " + std::to_string(i) + ": ");
    appendLogLine(bytesToHex(bytes));
    debugLog("chunk " + std::to_string(i) + " size: " + std::to_string(bytes.size()));
    appendLogLine("");
    appendLogLine("");
  }
  return split;
}

// Returns false without the pause when the port failed to take the byte.
bool BootloaderClient::send(std::uint8_t byte) {
  if (!port_.writeByte(byte)) return false;
  port_.sleepMs(kByteGapMs);
  return true;
}

BootloaderResult BootloaderClient::linkFailed(const std::string& step) {
  return {false, "The link to the pedal failed while sending " + step + "."};
}

// Silence leaves kind as Silence and byte as 0. A received byte is logged, with ACK or NOT ACK
// added when it is one of those, and then classified.
BootloaderReply BootloaderClient::readBootloaderAck(int budgetMs) {
  BootloaderReply reply;
  const std::optional<std::uint8_t> byte = port_.waitReplyByte(budgetMs);
  if (!byte) {
    appendLogLine("received: ");
    appendLogLine("no answer within " + std::to_string(budgetMs) + " ms");
    return reply;
  }
  reply.byte = *byte;
  appendLogLine("received: " + hexField(*byte, 2));
  switch (classifyBootloaderReply(*byte)) {
    case BootloaderAnswer::Ack: appendLogLine("ACK"); break;
    case BootloaderAnswer::Nack: appendLogLine("NOT ACK"); break;
    case BootloaderAnswer::Other:
    case BootloaderAnswer::Silence: break;
  }
  reply.kind = classifyBootloaderReply(*byte);
  return reply;
}

std::optional<std::uint8_t> BootloaderClient::sync(int budgetMs) {
  if (!port_.writeByte(kBootloaderSync)) return std::nullopt;
  return port_.waitReplyByte(budgetMs);
}

// The second sync byte goes only after a timeout; a link failure or a cancelled wait returns
// Silence at once. With no answer, the log line ends after "received Byte: ".
BootloaderReply BootloaderClient::greet(int budgetMs) {
  BootloaderReply reply;
  std::optional<std::uint8_t> byte = sync(budgetMs);
  if (!byte && port_.lastWaitTimedOut()) {
    // A bootloader already synchronised (a flash that stopped half-way) takes a lone 0x7F
    // as the first byte of a command and stays silent; a second 0x7F completes that
    // command, which it refuses with NOT ACK.
    debugLog("no answer to the sync byte; sending it again");
    byte = sync(budgetMs);
  }
  appendLogLine("received Byte: " + (byte ? hexField(*byte, 2) : std::string()));
  if (!byte) return reply;
  reply.byte = *byte;
  reply.kind = classifyBootloaderReply(*byte);
  // NOT ACK to a sync byte comes only from a bootloader that is synchronised already.
  if (reply.kind == BootloaderAnswer::Nack) debugLog("the bootloader was already synchronised");
  return reply;
}

// Ack gives a default BootloaderResult, which is ok. Silence falls through to the timeout text
// with the budget, e.g. "did not answer the erase command within 1000 ms."
BootloaderResult BootloaderClient::expectAck(int budgetMs, const std::string& step) {
  const BootloaderReply reply = readBootloaderAck(budgetMs);
  switch (reply.kind) {
    case BootloaderAnswer::Ack:
      return {};
    case BootloaderAnswer::Nack:
      return {false, "The bootloader answered NOT ACK (1F) to " + step + "."};
    case BootloaderAnswer::Other:
      return {false, "The bootloader answered " + hexField(reply.byte, 2) + " instead of ACK to " +
                         step + "."};
    case BootloaderAnswer::Silence:
      break;
  }
  return {false, "The bootloader did not answer " + step + " within " + std::to_string(budgetMs) +
                     " ms."};
}

// The frame is built from flashAddress, so the caller sets that first; its fifth byte is logged as
// the checksum. Each byte goes through send(), then comes pauseMs, then the ACK is awaited within
// the command budget.
BootloaderResult BootloaderClient::sendAddressFrame(int pauseMs, const std::string& step) {
  debugLog("SEND ADDRESS + CHECKSUM");
  const auto frame = addressFrame(flashAddress);
  debugLog("Address: " + hexField(flashAddress, 8));
  debugLog("address checksum: " + hexField(frame[4], 2));
  for (std::uint8_t b : frame)
    if (!send(b)) return linkFailed(step);
  port_.sleepMs(pauseMs);
  return expectAck(budgets_.commandMs, step);
}

// Two exchanges, each needing ACK: the erase command, then the global erase. Here the 1 ms gap
// comes before each byte. The second answer is awaited within massEraseMs (35 s by default), since
// it arrives only after the erase is done.
BootloaderResult BootloaderClient::eraseFlashUnguarded() {
  appendLogLine("Start Erase Command");
  for (std::uint8_t b : kBootloaderCommands.eraseCommand) {
    port_.sleepMs(kByteGapMs);
    if (!port_.writeByte(b)) return linkFailed("the erase command");
  }
  port_.sleepMs(kReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the erase command"); !r) return r;
  for (std::uint8_t b : kBootloaderCommands.globalErase) {
    port_.sleepMs(kByteGapMs);
    if (!port_.writeByte(b)) return linkFailed("the global erase");
  }
  port_.sleepMs(kReplyPauseMs);
  // The answer comes when the whole flash is erased.
  return expectAck(budgets_.massEraseMs, "the global erase");
}

// Without a target_, the failure texts name flashAddress in hex. The write command must be
// acknowledged before the address frame is sent.
BootloaderResult BootloaderClient::sendWriteCommandUnguarded() {
  const std::string target = target_.empty() ? addressText(flashAddress) : target_;
  debugLog("SEND WRITE COMMAND");
  for (std::uint8_t b : kBootloaderCommands.writeCommand)
    if (!send(b)) return linkFailed("the write command for " + target);
  port_.sleepMs(kReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the write command for " + target); !r)
    return r;
  return sendAddressFrame(kReplyPauseMs, "the address of " + target);
}

BootloaderResult BootloaderClient::writeImageUnguarded(const ChunkedImage& image,
                                              const std::function<void(int, int)>& progress) {
  // A refusal's own text is used when it has one; an image with no chunks and no refusal text gets
  // the fixed text.
  if (image.refusal != ImageRefusal::None || image.chunks.empty())
    return {false, imageRefusalText(image).empty() ? "There is no firmware image to write."
                                                   : imageRefusalText(image)};
  appendLogLine("Start Write Command");
  appendLogLine("");
  const int count = static_cast<int>(image.chunks.size());
  // flashAddress is reset here, then set to each chunk's own address before that chunk's write
  // command, since the address frame is built from it.
  flashAddress = kFlashBase;
  for (int i = 0; i < count; ++i) {
    const ImageChunk& chunk = image.chunks[static_cast<std::size_t>(i)];
    if (progress) progress(i, count);
    flashAddress = chunk.address;
    target_ = "chunk " + std::to_string(i + 1) + " of " + std::to_string(count) + " (" +
              addressText(chunk.address) + ")";
    BootloaderResult r = sendWriteCommandUnguarded();
    // The data text is taken before target_ is cleared, so a later sendWriteCommand called alone
    // falls back to naming the address.
    const std::string data = "the data of " + target_;
    target_.clear();
    if (!r) return r;

    debugLog("SEND N BYTE + DATA + CHECKSUM");
    const std::uint8_t n = nByte(chunk.bytes.size());
    debugLog("N_byte: " + hexField(n, 2));
    if (!send(n)) return linkFailed(data);
    debugLog("chunk size: " + std::to_string(chunk.bytes.size()));
    // Pauses are batched: a 25-byte chunk sleeps 500 us after byte 10, 500 us after byte 20 and
    // 250 us after byte 25, all before the checksum.
    int owed = 0;  // data bytes whose pause is still to be taken
    for (std::size_t k = 0; k < chunk.bytes.size(); ++k) {
      if (!port_.writeByte(chunk.bytes[k])) return linkFailed(data);
      if (++owed == kDataBytesPerPause || k + 1 == chunk.bytes.size()) {
        port_.pauseUs(owed * kDataBytePauseUs);
        owed = 0;
      }
    }
    const std::uint8_t checksum = dataChecksum(chunk.bytes);
    debugLog("data checksum: " + hexField(checksum, 2));
    if (!send(checksum)) return linkFailed(data);
    if (BootloaderResult ack = expectAck(budgets_.blockWriteMs, data); !ack) return ack;
    // On success flashAddress points just past the chunk; a 256-byte chunk at 0x1000 leaves
    // 0x1100.
    flashAddress = chunk.address + static_cast<std::uint32_t>(chunk.bytes.size());
    debugLog("");
  }
  // progress(count, count) comes only after every chunk was acknowledged.
  if (progress) progress(count, count);
  return {};
}

BootloaderResult BootloaderClient::writeFirmwareNumberUnguarded(std::uint8_t number) {
  // The record goes through the same write command and address frame as a chunk, at its fixed
  // address, and flashAddress stays there afterwards.
  flashAddress = kBootloaderCommands.firmwareNumberAddress;
  target_ = "the firmware-number record";
  BootloaderResult r = sendWriteCommandUnguarded();
  target_.clear();
  if (!r) return r;
  for (std::uint8_t b : dataFrame(firmwareNumberRecord(number)))
    if (!send(b)) return linkFailed("the firmware-number record");
  port_.sleepMs(kReplyPauseMs);
  return expectAck(budgets_.blockWriteMs, "the firmware-number record");
}

BootloaderResult BootloaderClient::sendGoCommandUnguarded() {
  debugLog("");
  debugLog("SEND GO COMMAND");
  // The Go address frame is built from flashAddress, so it is set back to the flash base; both
  // answers get the longer 100 ms pause before the wait.
  flashAddress = kFlashBase;
  for (std::uint8_t b : kBootloaderCommands.goCommand)
    if (!send(b)) return linkFailed("the Go command");
  port_.sleepMs(kGoReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the Go command"); !r) return r;
  return sendAddressFrame(kGoReplyPauseMs, "the Go address");
}

}  // namespace marrowen
