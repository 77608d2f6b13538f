/*
 * Checks that firmwareNumberInRecord reads a number only from an eight-byte record of seven zero
 * bytes and a last byte other than 0 and 0xFF, and that it reads back what firmwareNumberRecord
 * writes for 5 and 6.
 */
#include "core/firmware_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bootloader_frames.h"

using namespace marrowen;

namespace {

struct RecordCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint8_t> number;
};

TEST(FirmwareRecord, OnlyAWholeRecordNamesAFirmware) {
  const std::vector<RecordCase> cases = {
      {"firmware 5", {0, 0, 0, 0, 0, 0, 0, 5}, 5},
      {"firmware 6", {0, 0, 0, 0, 0, 0, 0, 6}, 6},
      {"a number the editor does not carry", {0, 0, 0, 0, 0, 0, 0, 9}, 9},
      {"erased flash", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
      {"zeros, number erased", {0, 0, 0, 0, 0, 0, 0, 0xFF}, std::nullopt},
      {"all zeros", {0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"a stray byte before the number", {0, 0, 0, 1, 0, 0, 0, 6}, std::nullopt},
      {"too short", {0, 0, 0, 0, 0, 0, 6}, std::nullopt},
      {"too long", {0, 0, 0, 0, 0, 0, 0, 6, 0}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  // A number the editor does not carry, such as 9, is still returned; seven or nine bytes give
  // nothing.
  for (const RecordCase& c : cases) EXPECT_EQ(firmwareNumberInRecord(c.bytes), c.number) << c.what;
}

TEST(FirmwareRecord, ReadsBackWhatTheWriterPuts) {
  for (std::uint8_t number : {5, 6}) {
    const auto record = firmwareNumberRecord(number);
    EXPECT_EQ(firmwareNumberInRecord(record), number);
  }
}

}  // namespace
