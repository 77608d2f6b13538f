/*
 * Checks hex-text helpers: pair parsing stops at the first non-hex pair, at maxBytes or before a
 * lone last digit, leaving the rest of the buffer; whole-text parsing refuses non-hex digits and
 * drops a lone last digit; output is upper case, and hexField keeps only the low digits.
 */
#include "core/hex_text.h"

#include <gtest/gtest.h>

using namespace marrowen;

TEST(HexText, PairsStopAtFirstNonHexPairAndLeaveTheRest) {
  std::uint8_t out[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(hexPairsToBytes("01aBxF07", out, 6), 2u);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(out[1], 0xAB);
  EXPECT_EQ(out[2], 9);  // untouched past the stop
  EXPECT_EQ(hexPairsToBytes("0102030405", out, 3), 3u);  // capped by maxBytes
  EXPECT_EQ(hexPairsToBytes("012", out, 6), 1u);         // odd digit ignored
}

TEST(HexText, WholeTextConversion) {
  EXPECT_EQ(hexTextToBytes("00122000"), (std::vector<std::uint8_t>{0x00, 0x12, 0x20, 0x00}));
  EXPECT_EQ(hexTextToBytes("fFe"), (std::vector<std::uint8_t>{0xFF}));
  EXPECT_FALSE(hexTextToBytes("0G"));
  EXPECT_EQ(bytesToHex({0x0D, 0x00, 0xAB}), "0D00AB");
  EXPECT_EQ(hexField(0xFFFFFFFE, 8), "FFFFFFFE");
  EXPECT_EQ(hexField(0x12, 4), "0012");
  EXPECT_EQ(hexField(0x12345, 4), "2345");
}
