/*
 * Checks how the bootloader frames are built. Each command byte is paired with its complement, and
 * an address frame ends with the XOR of its four address bytes. An image is split into 256-byte
 * chunks at rising addresses from kFlashBase, and each data frame holds a count byte N (the length
 * minus one), the bytes and an XOR checksum. An empty image or one past 130048 bytes is refused
 * and yields no chunks. The firmware-number record is eight bytes with the number last.
 */
#include "core/bootloader_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

using namespace marrowen;

namespace {
// Byte values vary from one chunk to the next, so chunks joined out of order would not match the
// image.
std::vector<std::uint8_t> Ramp(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

// Reads a firmware file from the source tree; if the file is missing, the vector is empty and the
// size assertions fail.
std::vector<std::uint8_t> CarriedImage(const char* name) {
  std::ifstream in(std::string(MARROWEN_SOURCE_DIR) + "/resources/firmware/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(BootloaderFrames, CommandBytesAreComplemented) {
  // Each command is a byte followed by its complement, so the two XOR to 0xFF.
  for (auto pair : {kBootloaderCommands.writeCommand, kBootloaderCommands.eraseCommand,
                    kBootloaderCommands.goCommand})
    EXPECT_EQ(pair[0] ^ pair[1], 0xFF) << int(pair[0]);
  EXPECT_EQ(kBootloaderCommands.writeCommand[0], 0x31);
  EXPECT_EQ(kBootloaderCommands.eraseCommand[0], 0x43);
  EXPECT_EQ(kBootloaderCommands.goCommand[0], 0x21);
  EXPECT_EQ(kBootloaderCommands.globalErase, (std::array<std::uint8_t, 2>{0xFF, 0x00}));
}

// Checksum example: 0x08 ^ 0x01 ^ 0xFC ^ 0x00 = 0xF5.
TEST(BootloaderFrames, AddressFrames) {
  struct Case {
    std::uint32_t address;
    std::array<std::uint8_t, 5> frame;
  };
  for (const Case& c : {Case{0x08000000, {0x08, 0x00, 0x00, 0x00, 0x08}},
                        Case{0x0801FC00, {0x08, 0x01, 0xFC, 0x00, 0xF5}},
                        Case{0x0800D200, {0x08, 0x00, 0xD2, 0x00, 0xDA}},
                        Case{0x0800D100, {0x08, 0x00, 0xD1, 0x00, 0xD9}},
                        Case{0x12345678, {0x12, 0x34, 0x56, 0x78, 0x08}}}) {
    EXPECT_EQ(addressFrame(c.address), c.frame) << std::hex << c.address;
    EXPECT_EQ(addressChecksum(c.address), c.frame[4]);
  }
}

// Chunk counts, last chunk and its frame for the carried sizes and the edges around 256.
TEST(BootloaderFrames, SplitImageSizes) {
  struct Case {
    std::size_t size, full, rest, chunks, last;
    std::uint32_t lastAddress;
    std::uint8_t lastN;
  };
  // 53840 is 210 × 256 + 80, so the last chunk holds 80 bytes at base + 0xD200 with N = 0x4F. A
  // size of 512 gives no rest, and its last chunk is a full 256 bytes. 130048 is 508 full chunks.
  for (const Case& c : {Case{53840, 210, 80, 211, 80, 0x0800D200, 0x4F},
                        Case{53640, 209, 136, 210, 136, 0x0800D100, 0x87},
                        Case{512, 2, 0, 2, 256, 0x08000100, 0xFF},
                        Case{257, 1, 1, 2, 1, 0x08000100, 0x00},
                        Case{1, 0, 1, 1, 1, 0x08000000, 0x00},
                        Case{130048, 508, 0, 508, 256, 0x0801FB00, 0xFF}}) {
    SCOPED_TRACE(c.size);
    const auto image = Ramp(c.size);
    const ChunkedImage split = splitImage(image);
    ASSERT_EQ(split.refusal, ImageRefusal::None);
    EXPECT_EQ(split.fullChunks, c.full);
    EXPECT_EQ(split.restBytes, c.rest);
    ASSERT_EQ(split.chunks.size(), c.chunks);
    EXPECT_EQ(split.lastChunkSize, c.last);
    EXPECT_EQ(split.chunks.back().bytes.size(), c.last);
    EXPECT_EQ(split.chunks.back().address, c.lastAddress);
    // N is the chunk length minus one, so 256 gives 0xFF and 1 gives 0x00.
    EXPECT_EQ(nByte(split.chunks.back().bytes.size()), c.lastN);
    // The chunks put back together in address order give the image.
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < split.chunks.size(); ++i) {
      EXPECT_EQ(split.chunks[i].address, kFlashBase + joined.size());
      joined.insert(joined.end(), split.chunks[i].bytes.begin(), split.chunks[i].bytes.end());
    }
    EXPECT_EQ(joined, image);
  }
}

TEST(BootloaderFrames, CarriedImagesSplitAsExpected) {
  const auto five = CarriedImage("FIRMWARE_5");
  const auto six = CarriedImage("FIRMWARE_6");
  ASSERT_EQ(five.size(), 53840u);
  ASSERT_EQ(six.size(), 53640u);
  EXPECT_EQ(splitImage(five).chunks.size(), 211u);
  EXPECT_EQ(splitImage(six).chunks.size(), 210u);
}

// Anything that would reach the firmware-number record is refused, as is an empty image.
TEST(BootloaderFrames, SplitImageRefusals) {
  struct Case {
    std::size_t size;
    ImageRefusal refusal;
  };
  // The largest accepted image, 130048 bytes, ends exactly at 0x0801FC00; one byte more is
  // refused.
  for (const Case& c : {Case{0, ImageRefusal::Empty}, Case{130049, ImageRefusal::TooLarge},
                        Case{131072, ImageRefusal::TooLarge},
                        Case{131073, ImageRefusal::TooLarge}}) {
    SCOPED_TRACE(c.size);
    const ChunkedImage split = splitImage(Ramp(c.size));
    EXPECT_EQ(split.refusal, c.refusal);
    EXPECT_TRUE(split.chunks.empty());
    EXPECT_FALSE(imageRefusalText(split).empty());
  }
  // The refusal text names the refused size.
  EXPECT_NE(imageRefusalText(splitImage(Ramp(130049))).find("130049"), std::string::npos);
  // An accepted image has no refusal text.
  EXPECT_TRUE(imageRefusalText(splitImage(Ramp(10))).empty());
}

TEST(BootloaderFrames, DataChecksums) {
  // A full chunk: N 0xFF, checksum 0xFF XOR its 256 bytes.
  std::vector<std::uint8_t> full(256);
  std::iota(full.begin(), full.end(), std::uint8_t{0});  // XOR of 0..255 is 0
  full[3] = 0x5A;                                        // 3 replaced: XOR becomes 3 ^ 0x5A
  EXPECT_EQ(dataChecksum(full), 0xFF ^ 0x03 ^ 0x5A);
  // With a single byte, N is 0, so the checksum is the byte itself.
  const std::vector<std::uint8_t> one{0x42};
  EXPECT_EQ(dataChecksum(one), 0x42);  // N = 0
  const std::vector<std::uint8_t> four{0x01, 0x02, 0x04, 0x08};
  // N = 3 and 0x01 ^ 0x02 ^ 0x04 ^ 0x08 = 0x0F, so the checksum is 0x0C.
  EXPECT_EQ(dataChecksum(four), 0x03 ^ 0x0F);
  EXPECT_EQ(dataFrame(four), (std::vector<std::uint8_t>{0x03, 0x01, 0x02, 0x04, 0x08, 0x0C}));
  const auto frame = dataFrame(full);
  // One N byte, 256 data bytes and one checksum byte.
  ASSERT_EQ(frame.size(), 258u);
  EXPECT_EQ(frame.front(), 0xFF);
  EXPECT_EQ(frame.back(), 0xFF ^ 0x03 ^ 0x5A);
}

TEST(BootloaderFrames, FirmwareNumberRecords) {
  struct Case {
    std::uint8_t number;
    std::vector<std::uint8_t> frame;
  };
  // N = 7 for eight bytes, so the checksum is 7 XOR the number: 0x02 for 5 and 0x01 for 6.
  for (const Case& c : {Case{5, {0x07, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x02}},
                        Case{6, {0x07, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x01}}}) {
    const auto record = firmwareNumberRecord(c.number);
    EXPECT_EQ(record, (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, c.number}));
    EXPECT_EQ(dataFrame(record), c.frame);
  }
}
