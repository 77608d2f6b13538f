/*
 * Checks that ByteWriter chains its calls and writes each field big-endian, in call order.
 */
#include "core/byte_writer.h"

#include <gtest/gtest.h>

namespace marrowen {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteWriter, FieldsGoMostSignificantByteFirstInTheOrderWritten) {
  const Bytes tail{0xAA, 0xBB};
  ByteWriter writer;
  writer.u8(0x01).u16(0x0203).u32(0x04050607).append(tail).u32(0xFFFFFFFE);
  EXPECT_EQ(writer.bytes(), (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xFE}));
  // 1 + 2 + 4 + 2 + 4 gives 13 bytes.
  EXPECT_EQ(writer.take().size(), 13u);
}

}  // namespace
}  // namespace marrowen
