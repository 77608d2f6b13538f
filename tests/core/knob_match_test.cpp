/*
 * Checks how a preset's targets are shown against the pedal's current values: a knob's travel from
 * 0 to 1 becomes a clock position from 7:30 to 4:30, readKnob decides which way to turn and
 * whether the knob is close enough, and knobLines lays out one padded line per knob, adding the
 * closing line only when every knob matches.
 */
#include "core/knob_match.h"

#include <gtest/gtest.h>

namespace marrowen {
namespace {

// The cases below show level(1023) as full travel for a level knob.
std::uint32_t level(int n) { return std::uint32_t(n) << kLevelShift; }

TEST(KnobMatch, ClockPositionsRunFromHalfPastSevenToHalfPastFour) {
  struct Case { double travel; const char* clock; } cases[] = {
      {0.0, "7:30"},  {0.5, "12 o'clock"}, {1.0, "4:30"}, {1.0 / 9, "8:30"},  {1.5 / 9, "9 o'clock"},
      {0.75, "2:15"}, {-1.0, "7:30"},      {2.0, "4:30"}, {0.51, "12 o'clock"}, {0.53, "12:15"},
  };
  // Nine hours span the travel, rounded to quarter hours and clamped: 0.75 × 9 = 6.75 h after 7:30
  // is 2:15; 0.51 adds 5.4 min and stays at 12 o'clock, 0.53 adds 16.2 min and gives 12:15.
  for (const auto& c : cases) EXPECT_EQ(clockPosition(c.travel), c.clock) << c.travel;
}

TEST(KnobMatch, TravelOfEachKindOfKnob) {
  EXPECT_DOUBLE_EQ(*knobTravel(ParameterIndex::Dry, level(1023)), 1.0);
  EXPECT_DOUBLE_EQ(*knobTravel(ParameterIndex::Dry, 0x00800000), 1.0);
  EXPECT_FALSE(knobTravel(ParameterIndex::Dry, 0x00800001));
  // Step knobs count steps against their full scale: 12 of 24 Low Pass steps is half travel and 25
  // has none; a Wave switch has no travel at all.
  EXPECT_DOUBLE_EQ(*knobTravel(ParameterIndex::LowPass, 12), 0.5);
  EXPECT_FALSE(knobTravel(ParameterIndex::LowPass, 25));
  EXPECT_DOUBLE_EQ(*knobTravel(ParameterIndex::Range, 22), 1.0);
  EXPECT_FALSE(knobTravel(ParameterIndex::Wave, kWaveOnValue));
}

TEST(KnobMatch, WhichWayToTurnAndWhenItIsCloseEnough) {
  // A level knob matches within 20 levels of the target (532 and 492 against 512) and 21 is too
  // far, while step knobs must sit exactly; a Wave value of 7 still asks to flip off, and Split 5
  // or High Pass 99 read as not set by the preset and count as matched.
  struct Case { ParameterIndex p; std::uint32_t target, now; Turn turn; bool matched; const char* text; } cases[] = {
      {ParameterIndex::Dry, level(512), level(0), Turn::Clockwise, false, "turn clockwise"},
      {ParameterIndex::Dry, level(512), level(900), Turn::Anticlockwise, false, "turn anticlockwise"},
      {ParameterIndex::Dry, level(512), level(532), Turn::None, true, "ok"},       // 20 levels: within 2 %
      {ParameterIndex::Dry, level(512), level(492), Turn::None, true, "ok"},
      {ParameterIndex::Dry, level(512), level(533), Turn::Anticlockwise, false, "turn anticlockwise"},
      {ParameterIndex::Dry, level(512), 0x00900000, Turn::Anticlockwise, false, "turn anticlockwise"},
      {ParameterIndex::LowPass, 12, 11, Turn::Clockwise, false, "turn clockwise"},  // steps must sit exactly
      {ParameterIndex::LowPass, 12, 12, Turn::None, true, "ok"},
      {ParameterIndex::Range, 0, 22, Turn::Anticlockwise, false, "turn anticlockwise"},
      {ParameterIndex::Wave, kWaveOnValue, kWaveOffValue, Turn::FlipOn, false, "flip to on"},
      {ParameterIndex::Wave, kWaveOffValue, kWaveOnValue, Turn::FlipOff, false, "flip to off"},
      {ParameterIndex::Wave, kWaveOffValue, 7, Turn::FlipOff, false, "flip to off"},
      {ParameterIndex::Split, 1, 1, Turn::None, true, "ok"},
      {ParameterIndex::Split, 5, 0, Turn::None, true, "not set by the preset"},
      {ParameterIndex::HighPass, 99, 3, Turn::None, true, "not set by the preset"},
  };
  for (const auto& c : cases) {
    const KnobReading r = readKnob(c.p, c.target, c.now);
    EXPECT_EQ(r.turn, c.turn) << r.name << " " << c.target << " " << c.now;
    EXPECT_EQ(r.matched, c.matched) << r.name << " " << c.target << " " << c.now;
    EXPECT_EQ(turnText(r), c.text) << r.name;
  }
}

TEST(KnobMatch, LinesForTheTenKnobsAndTheClosingLine) {
  ParameterValues target{}, now{};
  target[0] = level(1023);
  target[4] = now[4] = kWaveOnValue;
  target[9] = now[9] = 11;
  std::vector<KnobReading> readings = readKnobs(target, now);
  ASSERT_EQ(readings.size(), 10u);
  EXPECT_FALSE(allKnobsMatch(readings));
  std::string lines = knobLines(readings);
  EXPECT_TRUE(lines.starts_with("Dry           target 4:30        now 7:30        turn clockwise\n")) << lines;
  EXPECT_NE(lines.find("Range         target 12 o'clock  now 12 o'clock  ok\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Wave          target on          now on          ok\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find(kAllKnobsMatch), std::string::npos);

  // Level 1010 is 13 levels short of 1023, inside the tolerance, so Dry now matches and the
  // closing line appears.
  now[0] = level(1010);
  lines = knobLines(readKnobs(target, now));
  EXPECT_TRUE(lines.starts_with("Dry           target 4:30        now 4:30        ok\n")) << lines;
  EXPECT_TRUE(lines.ends_with("All knobs match.\n")) << lines;
}

}  // namespace
}  // namespace marrowen
