#pragma once
// The STM32 system bootloader's USART frames as the editor sends them, and the cutting
// of a firmware image into Write Memory chunks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marrowen {

struct BootloaderCommandsRecord {
  std::array<std::uint8_t, 2> writeCommand;  // Write Memory and its complement
  std::uint32_t firmwareNumberAddress;       // target of the firmware-number record
  std::array<std::uint8_t, 2> eraseCommand;  // Erase Memory and its complement
  std::array<std::uint8_t, 2> globalErase;   // erase-everything code and its checksum
  std::array<std::uint8_t, 2> goCommand;     // Go and its complement
};

inline constexpr BootloaderCommandsRecord kBootloaderCommands{
    {0x31, 0xCE}, 0x0801FC00, {0x43, 0xBC}, {0xFF, 0x00}, {0x21, 0xDE}};

inline constexpr std::uint8_t kBootloaderSync = 0x7F;
inline constexpr std::uint8_t kBootloaderAck = 0x79;
inline constexpr std::uint8_t kBootloaderNack = 0x1F;

inline constexpr std::uint32_t kFlashBase = 0x08000000;
inline constexpr std::size_t kChunkSize = 256;
// The image must stay below the firmware-number record.
inline constexpr std::size_t kMaxImageSize = kBootloaderCommands.firmwareNumberAddress - kFlashBase;

struct ImageChunk {
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;  // 1 to 256 bytes
};

enum class ImageRefusal { None, Empty, TooLarge };

struct ChunkedImage {
  ImageRefusal refusal = ImageRefusal::None;
  std::size_t imageSize = 0;
  std::size_t fullChunks = 0;     // chunks of 256 bytes
  std::size_t restBytes = 0;      // bytes after the full chunks (0 to 255)
  std::size_t lastChunkSize = 0;  // 1 to 256 (0 when refused)
  std::vector<ImageChunk> chunks;
};

// Chunks of 256 bytes from kFlashBase upwards, the last one holding the rest. An empty
// image and one that would reach the firmware-number record are refused (no chunks).
ChunkedImage splitImage(std::span<const std::uint8_t> image);

// Why an image was refused, for the user; empty when it was not.
std::string imageRefusalText(const ChunkedImage& split);

// XOR of the address's four bytes.
std::uint8_t addressChecksum(std::uint32_t address);
// The address most significant byte first, then its checksum.
std::array<std::uint8_t, 5> addressFrame(std::uint32_t address);

// The count byte of a data frame: byte count - 1 (count 1 to 256).
std::uint8_t nByte(std::size_t count);
// N XOR every data byte (1 to 256 bytes).
std::uint8_t dataChecksum(std::span<const std::uint8_t> data);
// N, the data bytes, the checksum.
std::vector<std::uint8_t> dataFrame(std::span<const std::uint8_t> data);

// The eight bytes at the firmware-number address: seven zero bytes, then the number.
std::array<std::uint8_t, 8> firmwareNumberRecord(std::uint8_t number);

// What the bootloader answered to a step: ACK, NOT ACK, another byte, or nothing in time.
enum class BootloaderAnswer { Ack, Nack, Other, Silence };
BootloaderAnswer classifyBootloaderReply(std::uint8_t byte);

}  // namespace marrowen
