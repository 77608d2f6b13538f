/*
 * Checks the parameter set and the dial arithmetic. A new set holds names in block order, zero
 * values and unassigned addresses; assignParameterAddresses fills addresses from a hex header and
 * changes nothing when any part is unreadable. A dial angle in degrees becomes a travel position,
 * then a level out of 1023, then a wire value with the level shifted left by 13; levelToAngle goes
 * back, and mapRange does the integer scaling, truncated and held to 32 bits. The harmonic pitch
 * table is checked against its ratio rule.
 */
#include "core/parameter_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace marrowen;

namespace {

// Header of the algorithm image the editor carries.
constexpr const char* kCarriedHeader =
    "001220000B00E800770073000300CC00DE00A000E9004C005B0051000A006E00E7001B000C";

}  // namespace

TEST(ParameterModel, NewObjectsStartEmpty) {
  ParameterSet set;
  for (int i = 0; i < kParameterCount; ++i) {
    auto index = static_cast<ParameterIndex>(i);
    EXPECT_EQ(set.name(index), kParameterBlockOrder[static_cast<std::size_t>(i)]);
    EXPECT_EQ(set.value(index), 0u);
  }
  for (const auto& p : set.assignable) {
    EXPECT_EQ(p.address, 0xFFFF);
    EXPECT_FALSE(p.isAssigned);
  }
  for (const auto& p : set.standard) {
    EXPECT_EQ(p.address, 0);
    EXPECT_EQ(p.numOfAddresses, 1);
  }
  EXPECT_EQ(set.assignableOf(ParameterIndex::InputLevel).parameterName, "Input Level");
  EXPECT_EQ(set.assignableOf(ParameterIndex::HighNotesCut).parameterName, "High Notes Cut");
}

TEST(ParameterModel, AddressesFromCarriedHeader) {
  ParameterSet set;
  // The header is followed by the image body, which the addresses ignore.
  ASSERT_TRUE(assignParameterAddresses(set, std::string(kCarriedHeader) + "0123ABCD"));
  const std::pair<ParameterIndex, std::uint16_t> expected[] = {
      {ParameterIndex::Dry, 0x000B},           {ParameterIndex::SubMix, 0x00E8},
      {ParameterIndex::Minus1Oct, 0x0077},     {ParameterIndex::Minus2Oct, 0x0073},
      {ParameterIndex::Wave, 0x0003},          {ParameterIndex::LowPass, 0x00CC},
      {ParameterIndex::HighPass, 0x00DE},      {ParameterIndex::FirstHarmonic, 0x00A0},
      {ParameterIndex::Split, 0x00E9},         {ParameterIndex::InputLevel, 0x000A},
      {ParameterIndex::HarmonicPitch, 0x006E}, {ParameterIndex::WaveClip, 0x00E7},
      {ParameterIndex::DominantNoteCut, 0x001B}, {ParameterIndex::HighNotesCut, 0x000C},
      {ParameterIndex::Range, 0x0000},
  };
  for (const auto& [index, address] : expected) EXPECT_EQ(set.address(index), address) << set.name(index);
}

// Each damaged header returns false and leaves every address as it was: Dry keeps the 0x1234 set
// beforehand and the others keep 0xFFFF, so nothing is written partway through.
TEST(ParameterModel, DamagedHeaderKeepsEveryPreviousAddress) {
  std::string header(kCarriedHeader);
  const std::string damaged[] = {
      header.substr(0, 73),                         // one digit short
      "",                                           //
      header.substr(0, 40) + "G" + header.substr(41),  // a non-hex digit in word 9
      header.substr(0, 73) + "x",                   // bad last digit of word 17
  };
  for (const auto& text : damaged) {
    ParameterSet set;
    set.setAddress(ParameterIndex::Dry, 0x1234);
    EXPECT_FALSE(assignParameterAddresses(set, text)) << text;
    EXPECT_EQ(set.address(ParameterIndex::Dry), 0x1234);
    EXPECT_EQ(set.address(ParameterIndex::InputLevel), 0xFFFF);
    EXPECT_EQ(set.address(ParameterIndex::HighNotesCut), 0xFFFF);
  }
}

TEST(ParameterModel, LowerCaseHeaderIsAccepted) {
  ParameterSet set;
  ASSERT_TRUE(assignParameterAddresses(set, "001220000b00e800770073000300cc00de00a000e9004c005b0051000a006e00e7001b000c"));
  EXPECT_EQ(set.address(ParameterIndex::SubMix), 0x00E8);
  EXPECT_EQ(set.address(ParameterIndex::WaveClip), 0x00E7);
}

// The dial rests at -135 degrees and turns through ±180 to -45, so the position counts degrees as
// the angle falls from -135, with -180 and 180 both at 44; levels fit position × 1023 / 269
// rounded to nearest, e.g. 1 → 3.8 → 4, and 4 << 13 = 0x00008000.
TEST(DialConversion, AngleToWireValue) {
  struct Case {
    int angle;
    int position;
    int level;
    std::uint32_t value;
  };
  const Case cases[] = {
      {-135, 0, 0, 0x00000000},   {-136, 1, 4, 0x00008000},    {180, 44, 167, 0x0014E000},
      {-179, 44, 167, 0x0014E000}, {-180, 44, 167, 0x0014E000}, {179, 45, 171, 171u << 13},
      {90, 134, 510, 0x003FC000}, {0, 224, 852, 0x006A8000},   {-1, 225, 856, 856u << 13},
      {-45, 269, 1023, 0x007FE000},
      // Not reported by a dial, but still given a place: a full turn more, the dead zone.
      {450, 134, 510, 0x003FC000}, {-270, 134, 510, 0x003FC000}, {-100, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(angleToPosition(c.angle), c.position) << c.angle;
    EXPECT_EQ(positionToLevel(c.position), c.level) << c.angle;
    EXPECT_EQ(dialAngleToValue(c.angle), c.value) << c.angle;
  }
}

// Each position maps back to one angle; 44 comes back as -179 although -180 and 180 also read as
// 44, and positions outside the travel clamp to the rest or end angle.
TEST(DialConversion, EveryPositionHasOneAngleAndEndsClamp) {
  for (int position = 0; position <= kDialTravel; ++position) {
    const int angle = positionToAngle(position);
    EXPECT_TRUE(angle > -180 && angle <= 180) << position;
    EXPECT_EQ(angleToPosition(angle), position);
  }
  EXPECT_EQ(positionToAngle(0), kDialRestAngle);
  EXPECT_EQ(positionToAngle(kDialTravel), kDialEndAngle);
  EXPECT_EQ(positionToAngle(-5), kDialRestAngle);
  EXPECT_EQ(positionToAngle(300), kDialEndAngle);
  EXPECT_EQ(positionToAngle(44), -179);
  EXPECT_EQ(positionToAngle(45), 179);
}

// Angles from -134 to -46 lie in the dead zone and move to the nearer end; -90 is 45 degrees from
// both and goes to the rest end, while angles outside, such as 10, stay.
TEST(DialConversion, DeadZoneSnapsToNearerEnd) {
  struct Case {
    int angle;
    int snapped;
    std::uint32_t value;
  };
  const Case cases[] = {
      {-100, -135, 0}, {-90, -135, 0}, {-89, -45, 0x007FE000}, {-60, -45, 0x007FE000},
      {-134, -135, 0}, {-46, -45, 0x007FE000}, {-135, -135, 0}, {-45, -45, 0x007FE000},
      {-136, -136, 0x00008000}, {10, 10, 0x0065C000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snapDialAngle(c.angle), c.snapped) << c.angle;
    EXPECT_EQ(dialAngleToValue(c.angle), c.value) << c.angle;
  }
}

// The inverse does not always meet the forward map: dialAngleToValue(90) is 0x003FC000, yet that
// value shows at 91. Values at or past full scale show at the -45 end, and step parameters use
// their own full scale, e.g. 12 of 24 Low Pass steps is 90.
TEST(DialConversion, LevelToAngle) {
  struct Case {
    std::uint32_t value;
    std::uint32_t fullScale;
    int angle;
  };
  const Case cases[] = {
      {0, kLevelFullScale, -135},          {0x003FC000, kLevelFullScale, 91},
      {0x00400000, kLevelFullScale, 89},   {0x007FE000, kLevelFullScale, -45},
      {0x00800000, kLevelFullScale, -45},  {0xFFFFFFFF, kLevelFullScale, -45},
      {0x0014E000, kLevelFullScale, -178}, {0x00154000, kLevelFullScale, 180},
      {12, kLowPassFullScale, 90},         {24, kLowPassFullScale, -45},
      {8, kHighPassFullScale, 89},         {16, kHighPassFullScale, -45},
      {11, kRangeFullScale, 90},           {22, kRangeFullScale, -45},
      {0, kRangeFullScale, -135},
      // Garbage step counts show at the top of the travel instead of wrapping around.
      {0x01000000, kHighPassFullScale, -45}, {0xFFFFFFFF, kLowPassFullScale, -45},
  };
  for (const auto& c : cases) EXPECT_EQ(levelToAngle(c.value, c.fullScale), c.angle) << std::hex << c.value;
}

// The result is outLow + (x - inLow) × (outHigh - outLow) / (inHigh - inLow), truncated toward
// zero; an empty input range gives outLow.
TEST(DialConversion, MapRangeTruncatesTowardZero) {
  EXPECT_EQ(mapRange(510, 340, 511, 136, 90), 91);    // 136 - 45.7
  EXPECT_EQ(mapRange(1, 0, 169, -135, -179), -135);   // -135 - 0.26
  EXPECT_EQ(mapRange(168, 0, 169, -135, -179), -178); // -135 - 43.7
  EXPECT_EQ(mapRange(-7, 0, 2, 0, 1), -3);            // -3.5 toward zero
  EXPECT_EQ(mapRange(5, 3, 3, 7, 9), 7);              // empty input range
}

// The differences and their product need more than 32 bits, and a result outside int32 is held at
// its nearer limit: kMax mapped from 0..1 onto 0..kMax is about 2^62 and gives kMax.
TEST(DialConversion, MapRangeHoldsAtTheExtremes) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t x, inLow, inHigh, outLow, outHigh, expected;
  };
  const Case cases[] = {
      // The whole range onto itself: both differences need 33 bits.
      {kMax, kMin, kMax, kMin, kMax, kMax},
      {kMin, kMin, kMax, kMin, kMax, kMin},
      {0, kMin, kMax, kMin, kMax, 0},  // 2^31 * (2^32 - 1) / (2^32 - 1) - 2^31
      // The whole range onto its reverse.
      {kMax, kMin, kMax, kMax, kMin, kMin},
      {kMin, kMin, kMax, kMax, kMin, kMax},
      // Far outside a small input range: the result is pinned to 32 bits.
      {kMax, 0, 1, 0, kMax, kMax},
      {kMin, 0, 1, 0, kMax, kMin},
      {kMax, 0, 1, 0, kMin, kMin},
      {kMin, 0, 1, kMax, kMin, kMax},
      {kMax, kMin, kMin + 1, kMax, kMin, kMin},
      // Large but representable results stay exact.
      {1, 0, 2, kMin, kMax, -1},  // -2^31 + (2^32 - 1) / 2 truncated
      {kMax, kMax - 1, kMax, 0, kMax, kMax},
      {kMin, kMax, kMin, 0, 10, 10},
      {5, kMax, kMax, kMin, 0, kMin},  // empty input range at the top
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapRange(c.x, c.inLow, c.inHigh, c.outLow, c.outHigh), c.expected)
        << c.x << " " << c.inLow << " " << c.inHigh << " " << c.outLow << " " << c.outHigh;
  }
}

TEST(PitchTable, ItemsAndValues) {
  EXPECT_EQ(kHarmonicPitchItems[12], "0");
  EXPECT_EQ(kHarmonicPitchTable[12], 0x00400000u);
  EXPECT_EQ(kHarmonicPitchItems[24], "+12");
  EXPECT_EQ(kHarmonicPitchTable[24], 0x00800000u);
  EXPECT_EQ(pitchItemOfValue(0x00455558), 13);
  EXPECT_EQ(kHarmonicPitchItems[13], "+1");
  EXPECT_EQ(pitchItemOfValue(0x00200000), 0);
  // Only exact table entries are found: 0x00410000 lies between items.
  EXPECT_EQ(pitchItemOfValue(0x00410000), std::nullopt);
}

TEST(PitchTable, EntriesFollowTheRatioRule) {
  // 0x00400000 x ratio, the ratio linear from 0.5 at -12 to 1 at 0 and 2 at +12,
  // rounded to the nearest multiple of 8.
  for (int i = 0; i < kPitchStepCount; ++i) {
    int step = i - 12;
    double ratio = step < 0 ? 1.0 + step / 24.0 : 1.0 + step / 12.0;
    double exact = 4194304.0 * ratio;
    // For +1: 4194304 × 13/12 = 4543829.33, rounded to the multiple of 8 4543832 = 0x00455558, the
    // value item 13 is found by.
    auto nearest8 = static_cast<std::uint32_t>(std::llround(exact / 8.0) * 8);
    EXPECT_EQ(kHarmonicPitchTable[static_cast<std::size_t>(i)], nearest8) << kHarmonicPitchItems[static_cast<std::size_t>(i)];
  }
}
