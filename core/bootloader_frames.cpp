/*
 * Cuts a firmware image into chunks addressed upwards from kFlashBase and builds the byte frames
 * of the bootloader exchange, every checksum being an XOR. splitImage's result also carries the
 * counts and refusal reason that imageRefusalText turns into a message.
 */
#include "core/bootloader_frames.h"

#include <algorithm>

namespace marrowen {

ChunkedImage splitImage(std::span<const std::uint8_t> image) {
  ChunkedImage split;
  split.imageSize = image.size();
  if (image.empty()) {
    split.refusal = ImageRefusal::Empty;
    return split;
  }
  if (image.size() > kMaxImageSize) {
    split.refusal = ImageRefusal::TooLarge;
    return split;
  }
  // For 1000 bytes: 3 full chunks, 232 rest bytes and a last chunk of 232; chunks start at
  // 0x08000000, 0x08000100, 0x08000200 and 0x08000300.
  split.fullChunks = image.size() / kChunkSize;
  split.restBytes = image.size() % kChunkSize;
  // An exact multiple of 256 has no rest, so its last chunk is a full one.
  split.lastChunkSize = split.restBytes > 0 ? split.restBytes : kChunkSize;
  for (std::size_t offset = 0; offset < image.size(); offset += kChunkSize) {
    const std::size_t n = std::min(kChunkSize, image.size() - offset);
    split.chunks.push_back({kFlashBase + static_cast<std::uint32_t>(offset),
                            {image.begin() + offset, image.begin() + offset + n}});
  }
  return split;
}

std::string imageRefusalText(const ChunkedImage& split) {
  switch (split.refusal) {
    case ImageRefusal::None:
      return {};
    case ImageRefusal::Empty:
      return "The firmware image is empty; nothing was sent to the pedal.";
    case ImageRefusal::TooLarge:
      return "The firmware image has " + std::to_string(split.imageSize) +
             " bytes; at most " + std::to_string(kMaxImageSize) +
             " fit below the firmware-number record at 0x0801FC00. Nothing was sent to the pedal.";
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

std::uint8_t addressChecksum(std::uint32_t address) {
  // For 0x08000100: 0x08 ^ 0x00 ^ 0x01 ^ 0x00 = 0x09, so addressFrame gives 08 00 01 00 09.
  return static_cast<std::uint8_t>((address >> 24) ^ ((address >> 16) & 0xFF) ^
                                   ((address >> 8) & 0xFF) ^ (address & 0xFF));
}

std::array<std::uint8_t, 5> addressFrame(std::uint32_t address) {
  return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
          addressChecksum(address)};
}

// 256 bytes give 0xFF and one byte gives 0x00; a count of 0 wraps to 0xFF.
std::uint8_t nByte(std::size_t count) { return static_cast<std::uint8_t>(count - 1); }

std::uint8_t dataChecksum(std::span<const std::uint8_t> data) {
  // For data 12 34: 0x01 ^ 0x12 ^ 0x34 = 0x27, and dataFrame gives 01 12 34 27.
  std::uint8_t c = nByte(data.size());
  for (std::uint8_t b : data) c ^= b;
  return c;
}

std::vector<std::uint8_t> dataFrame(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> frame;
  frame.reserve(data.size() + 2);
  frame.push_back(nByte(data.size()));
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(dataChecksum(data));
  return frame;
}

std::array<std::uint8_t, 8> firmwareNumberRecord(std::uint8_t number) {
  return {0, 0, 0, 0, 0, 0, 0, number};
}

BootloaderAnswer classifyBootloaderReply(std::uint8_t byte) {
  if (byte == kBootloaderAck) return BootloaderAnswer::Ack;
  if (byte == kBootloaderNack) return BootloaderAnswer::Nack;
  // Never gives Silence, which has no byte to classify.
  return BootloaderAnswer::Other;
}

}  // namespace marrowen
