/*
 * Checks the built-in table of tuning filters, and the upload message that carries it, against
 * values worked out afresh. Section recomputes one 20-byte entry from a note, a gain and a Q, and
 * Entry cuts the same entry out of TuningFilterTable, so every entry is compared byte for byte.
 * The upload must carry 640 bytes of table, shown as 1280 hex digits, after the single byte 0x0E.
 */
#include "core/tuning_table.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numbers>

#include "core/hex_text.h"

using namespace marrowen;

namespace {

// One peaking section from the cookbook formulas, as the pedal stores it.
std::vector<std::uint8_t> Section(int note, double gain_db, double q) {
  // MIDI note to frequency: note 69 gives 440 Hz and 12 steps double it, so note 38 gives about
  // 73.4 Hz.
  double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
  double a = std::pow(10.0, gain_db / 40.0);
  double w = 2.0 * std::numbers::pi * f / 48000.0;
  double alpha = std::sin(w) / (2.0 * q);
  double a0 = 1.0 + alpha / a;
  // The last two are the cookbook's feedback terms a1 and a2 with their signs flipped, and all
  // five are divided by a0.
  const double coefficients[] = {(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0,
                                 2.0 * std::cos(w) / a0, -(1.0 - alpha / a) / a0};
  std::vector<std::uint8_t> bytes;
  for (double c : coefficients) {
    // nearbyint in the default rounding mode takes halves to the even neighbour.
    auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint(c * 8388608.0)));
    // The coefficient is scaled by 8388608, which is 2 to the 23rd, and goes through int32 so a
    // negative one keeps its two's-complement bits; its four bytes go out most significant first.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(n >> shift));
  }
  return bytes;
}

std::vector<std::uint8_t> Entry(std::size_t index) {
  auto begin = TuningFilterTable.begin() + static_cast<std::ptrdiff_t>(index * kTuningFilterBytes);
  return {begin, begin + static_cast<std::ptrdiff_t>(kTuningFilterBytes)};
}

}  // namespace

TEST(TuningTable, EveryEntryFollowsTheFilterFormulas) {
  // Section rounds in the current mode, so its bytes only match the table in round-to-nearest.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (std::size_t i = 0; i < kTuningFilterCount; ++i) {
    // Entries 0 to 17 are notes 38 to 55 at -6 dB and Q 11, and from entry 18 on they are note 48
    // upward at -20 dB and Q 12, so entry 31 is note 61.
    auto expected = i < 18 ? Section(38 + static_cast<int>(i), -6.0, 11.0) : Section(48 + static_cast<int>(i) - 18, -20.0, 12.0);
    EXPECT_EQ(Entry(i), expected) << "entry " << i;
  }
}

TEST(TuningTable, KnownEntries) {
  struct Case {
    std::size_t entry;
    const char* hex;
  };
  const Case cases[] = {
      {0, "007FF5ECFF002B70007FE1AB00FFD490FF80286A"},   // D2
      {7, "007FF0E7FF004351007FD29100FFBCAFFF803C88"},   // A2
      {17, "007FE51FFF00814D007FAF1C00FF7EB3FF806BC4"},  // G3
      {18, "007FBD9DFF009D1C007FAEDD00FF62E4FF809386"},  // C3
      {27, "007F9089FF0112C5007F77C400FEED3BFF80F7B3"},  // A3
      {31, "007F73B6FF0162AE007F548A00FE9D52FF8137C0"},  // C#4
  };
  for (const auto& c : cases) EXPECT_EQ(bytesToHex(Entry(c.entry)), c.hex) << "entry " << c.entry;
}

TEST(TuningTable, UploadMessage) {
  std::string data = buildTuningData();
  ASSERT_EQ(data.size(), 1280u);
  EXPECT_EQ(tuningDataLogLine(data), "tuning data: " + data);

  auto message = buildTuningDataMessage();
  const std::vector<std::uint8_t>* bytes = &message.bytes;
  EXPECT_EQ(message.hex(), "0E" + data);
  ASSERT_EQ(bytes->size(), 641u);
  // The bytes after 0x0E begin entry 0, and the message ends with entry 31's last four bytes, so
  // the table follows in entry order.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + 9),
            (std::vector<std::uint8_t>{0x0E, 0x00, 0x7F, 0xF5, 0xEC, 0xFF, 0x00, 0x2B, 0x70}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes->end() - 4, bytes->end()),
            (std::vector<std::uint8_t>{0xFF, 0x81, 0x37, 0xC0}));
  EXPECT_EQ(message.log, (std::vector<LogLine>{{"num_of_bytes: 641", true}}));
  // Every upload sends the same bytes.
  EXPECT_EQ(buildTuningDataMessage().bytes, message.bytes);
}
