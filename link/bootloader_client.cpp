#include "link/bootloader_client.h"

#include <utility>

#include "core/hex_text.h"

namespace marrowen {
namespace {
constexpr int kByteGapMs = 1;
constexpr int kReplyPauseMs = 20;
constexpr int kGoReplyPauseMs = 100;

std::string AddressText(std::uint32_t address) { return "0x" + HexField(address, 8); }
}  // namespace

BootloaderClient::BootloaderClient(BootloaderPort& port, BootloaderLog log, BootloaderBudgets budgets)
    : port_(port), log_(std::move(log)), budgets_(budgets) {}

template <typename Step>
BootloaderResult BootloaderClient::guarded(Step step) {
  if (busy_) return {false, "The bootloader is busy with another step; wait until it has finished."};
  busy_ = true;
  BootloaderResult result = step();
  busy_ = false;
  return result;
}

BootloaderResult BootloaderClient::EraseFlash() {
  return guarded([&] { return eraseFlash(); });
}
BootloaderResult BootloaderClient::WriteImage(const ChunkedImage& image,
                                              const std::function<void(int, int)>& progress) {
  return guarded([&] { return writeImage(image, progress); });
}
BootloaderResult BootloaderClient::WriteFirmwareNumber(std::uint8_t number) {
  return guarded([&] { return writeFirmwareNumber(number); });
}
BootloaderResult BootloaderClient::SendGoCommand() {
  return guarded([&] { return sendGoCommand(); });
}
BootloaderResult BootloaderClient::SendWriteCommand() {
  return guarded([&] { return sendWriteCommand(); });
}

BootloaderResult BootloaderClient::WriteFirmware(std::span<const std::uint8_t> image,
                                                 std::uint8_t number,
                                                 const std::function<void(int, int)>& progress) {
  return guarded([&]() -> BootloaderResult {
    const ChunkedImage split = SplitImage(image);
    if (split.refusal != ImageRefusal::None) return {false, ImageRefusalText(split)};
    if (BootloaderResult r = eraseFlash(); !r) return r;
    if (BootloaderResult r = writeImage(split, progress); !r) return r;
    return writeFirmwareNumber(number);
  });
}

ChunkedImage BootloaderClient::SplitImage(std::span<const std::uint8_t> image) {
  ChunkedImage split = marrowen::SplitImage(image);
  if (split.refusal != ImageRefusal::None) {
    debugLog(ImageRefusalText(split));
    return split;
  }
  debugLog("num of chunks: " + std::to_string(split.fullChunks));
  debugLog("num of bytes last chunk: " + std::to_string(split.restBytes));
  for (std::size_t i = 0; i < split.chunks.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = split.chunks[i].bytes;
    if (i + 1 == split.chunks.size()) debugLog("num of bytes last chunk: " + std::to_string(bytes.size()));
    appendLogLine("chunk from string " + std::to_string(i) + ": ");
    appendLogLine(BytesToHex(bytes));
    debugLog("chunk " + std::to_string(i) + " size: " + std::to_string(bytes.size()));
    appendLogLine("");
    appendLogLine("");
  }
  return split;
}

bool BootloaderClient::send(std::uint8_t byte) {
  if (!port_.writeByte(byte)) return false;
  port_.sleepMs(kByteGapMs);
  return true;
}

BootloaderResult BootloaderClient::linkFailed(const std::string& step) {
  return {false, "The link to the pedal failed while sending " + step + "."};
}

BootloaderReply BootloaderClient::ReadBootloaderAck(int budgetMs) {
  BootloaderReply reply;
  const std::optional<std::uint8_t> byte = port_.waitReplyByte(budgetMs);
  if (!byte) {
    appendLogLine("received: ");
    appendLogLine("no answer within " + std::to_string(budgetMs) + " ms");
    return reply;
  }
  reply.byte = *byte;
  appendLogLine("received: " + HexField(*byte, 2));
  switch (ClassifyBootloaderReply(*byte)) {
    case BootloaderAnswer::Ack:
      reply.kind = BootReply::Ack;
      appendLogLine("ACK");
      break;
    case BootloaderAnswer::Nack:
      reply.kind = BootReply::Nack;
      appendLogLine("NOT ACK");
      break;
    case BootloaderAnswer::Other:
      reply.kind = BootReply::Other;
      break;
  }
  return reply;
}

BootloaderResult BootloaderClient::expectAck(int budgetMs, const std::string& step) {
  const BootloaderReply reply = ReadBootloaderAck(budgetMs);
  switch (reply.kind) {
    case BootReply::Ack:
      return {};
    case BootReply::Nack:
      return {false, "The bootloader answered NOT ACK (1F) to " + step + "."};
    case BootReply::Other:
      return {false, "The bootloader answered " + HexField(reply.byte, 2) + " instead of ACK to " +
                         step + "."};
    case BootReply::Timeout:
      break;
  }
  return {false, "The bootloader did not answer " + step + " within " + std::to_string(budgetMs) +
                     " ms."};
}

BootloaderResult BootloaderClient::sendAddressFrame(int pauseMs, const std::string& step) {
  debugLog("SEND ADDRESS + CHECKSUM");
  const auto frame = AddressFrame(FlashAddress);
  debugLog("Address: " + HexField(FlashAddress, 8));
  debugLog("address checksum: " + HexField(frame[4], 2));
  for (std::uint8_t b : frame)
    if (!send(b)) return linkFailed(step);
  port_.sleepMs(pauseMs);
  return expectAck(budgets_.commandMs, step);
}

BootloaderResult BootloaderClient::eraseFlash() {
  appendLogLine("Start Erase Command");
  for (std::uint8_t b : BootloaderCommands.eraseCommand) {
    port_.sleepMs(kByteGapMs);
    if (!port_.writeByte(b)) return linkFailed("the erase command");
  }
  port_.sleepMs(kReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the erase command"); !r) return r;
  for (std::uint8_t b : BootloaderCommands.globalErase) {
    port_.sleepMs(kByteGapMs);
    if (!port_.writeByte(b)) return linkFailed("the global erase");
  }
  port_.sleepMs(kReplyPauseMs);
  // The answer comes when the whole flash is erased.
  return expectAck(budgets_.massEraseMs, "the global erase");
}

BootloaderResult BootloaderClient::sendWriteCommand() {
  const std::string target = target_.empty() ? AddressText(FlashAddress) : target_;
  debugLog("SEND WRITE COMMAND");
  for (std::uint8_t b : BootloaderCommands.writeCommand)
    if (!send(b)) return linkFailed("the write command for " + target);
  port_.sleepMs(kReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the write command for " + target); !r)
    return r;
  return sendAddressFrame(kReplyPauseMs, "the address of " + target);
}

BootloaderResult BootloaderClient::writeImage(const ChunkedImage& image,
                                              const std::function<void(int, int)>& progress) {
  if (image.refusal != ImageRefusal::None || image.chunks.empty())
    return {false, ImageRefusalText(image).empty() ? "There is no firmware image to write."
                                                   : ImageRefusalText(image)};
  appendLogLine("Start Write Command");
  appendLogLine("");
  const int count = static_cast<int>(image.chunks.size());
  FlashAddress = kFlashBase;
  for (int i = 0; i < count; ++i) {
    const ImageChunk& chunk = image.chunks[static_cast<std::size_t>(i)];
    if (progress) progress(i, count);
    FlashAddress = chunk.address;
    target_ = "chunk " + std::to_string(i + 1) + " of " + std::to_string(count) + " (" +
              AddressText(chunk.address) + ")";
    BootloaderResult r = sendWriteCommand();
    const std::string data = "the data of " + target_;
    target_.clear();
    if (!r) return r;

    debugLog("SEND N BYTE + DATA + CHECKSUM");
    const std::uint8_t n = NByte(chunk.bytes.size());
    debugLog("N_byte: " + HexField(n, 2));
    if (!send(n)) return linkFailed(data);
    debugLog("chunk size: " + std::to_string(chunk.bytes.size()));
    int owed = 0;  // data bytes whose pause is still to be taken
    for (std::size_t k = 0; k < chunk.bytes.size(); ++k) {
      if (!port_.writeByte(chunk.bytes[k])) return linkFailed(data);
      if (++owed == kDataBytesPerPause || k + 1 == chunk.bytes.size()) {
        port_.pauseUs(owed * kDataBytePauseUs);
        owed = 0;
      }
    }
    const std::uint8_t checksum = DataChecksum(chunk.bytes);
    debugLog("data checksum: " + HexField(checksum, 2));
    if (!send(checksum)) return linkFailed(data);
    if (BootloaderResult ack = expectAck(budgets_.blockWriteMs, data); !ack) return ack;
    FlashAddress = chunk.address + static_cast<std::uint32_t>(chunk.bytes.size());
    debugLog("");
  }
  if (progress) progress(count, count);
  return {};
}

BootloaderResult BootloaderClient::writeFirmwareNumber(std::uint8_t number) {
  FlashAddress = BootloaderCommands.firmwareNumberAddress;
  target_ = "the firmware-number record";
  BootloaderResult r = sendWriteCommand();
  target_.clear();
  if (!r) return r;
  for (std::uint8_t b : DataFrame(FirmwareNumberRecord(number)))
    if (!send(b)) return linkFailed("the firmware-number record");
  port_.sleepMs(kReplyPauseMs);
  return expectAck(budgets_.blockWriteMs, "the firmware-number record");
}

BootloaderResult BootloaderClient::sendGoCommand() {
  debugLog("");
  debugLog("SEND GO COMMAND");
  FlashAddress = kFlashBase;
  for (std::uint8_t b : BootloaderCommands.goCommand)
    if (!send(b)) return linkFailed("the Go command");
  port_.sleepMs(kGoReplyPauseMs);
  if (BootloaderResult r = expectAck(budgets_.commandMs, "the Go command"); !r) return r;
  return sendAddressFrame(kGoReplyPauseMs, "the Go address");
}

}  // namespace marrowen
