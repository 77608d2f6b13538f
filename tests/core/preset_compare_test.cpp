/*
 * Checks how raw 32-bit parameter values become panel text and how two blocks are compared.
 * parameterValueText renders one value according to its parameter's encoding, and presetGlance
 * joins the first five. compareValues yields one row per parameter, and comparisonText lays those
 * rows out as a table followed by a count line.
 */
#include <gtest/gtest.h>

#include "core/parameter_text.h"
#include "core/settings_compare.h"

namespace marrowen {
namespace {

TEST(ParameterText, EachEncodingReadsAsThePanelShowsIt) {
  // Levels print as value >> 13 only when the low 13 bits are zero and the result is 0 to 1023. So
  // 0x00800000 (1024) and 0x00400001 both fall back to eight-digit hex. Switch and step values
  // outside their known sets also print in hex, for example LowPass 25 as 0x00000019.
  struct Case { ParameterIndex p; std::uint32_t value; const char* text; } cases[] = {
      {ParameterIndex::Dry, 0x00400000, "512"},         {ParameterIndex::SubMix, 0, "0"},
      {ParameterIndex::Minus1Oct, 0x007FE000, "1023"},  {ParameterIndex::Dry, 0x00800000, "0x00800000"},
      {ParameterIndex::Dry, 0x00400001, "0x00400001"},  {ParameterIndex::Wave, 0x00400000, "on"},
      {ParameterIndex::Wave, 0x00600000, "off"},        {ParameterIndex::Wave, 1, "0x00000001"},
      {ParameterIndex::Split, 1, "on"},                 {ParameterIndex::Split, 0, "off"},
      {ParameterIndex::LowPass, 24, "24"},              {ParameterIndex::LowPass, 25, "0x00000019"},
      {ParameterIndex::HighPass, 16, "16"},             {ParameterIndex::Range, 11, "11"},
      {ParameterIndex::HarmonicPitch, 0x00455558, "+1"}, {ParameterIndex::HarmonicPitch, 0x00200000, "-12"},
      {ParameterIndex::HarmonicPitch, 0x00410000, "0x00410000"},
      {ParameterIndex::DominantNoteCut, 1, "on"},       {ParameterIndex::HighNotesCut, 0x0300, "0x00000300"},
  };
  for (const auto& c : cases) EXPECT_EQ(parameterValueText(c.p, c.value), c.text) << int(c.p) << " " << c.value;
}

TEST(ParameterText, TheGlanceShowsTheMixAndTheWave) {
  ParameterValues values{};
  // Indices 0 to 4 are the five shown at a glance. 512 << 13 prints as 512, and the untouched
  // entries print as 0.
  values[0] = 512u << 13;
  values[1] = 300u << 13;
  values[4] = kWaveOffValue;
  EXPECT_EQ(presetGlance(values), "Dry 512, Sub Mix 300, -1 Oct 0, -2 Oct 0, Wave off");
}

TEST(SettingsCompare, MarksEveryDifferenceAndOnlyThose) {
  ParameterValues left{}, right{};
  right[0] = 0x00400000;               // Dry 0 -> 512
  left[12] = 0x00400001;               // Wave Clip off its scale on one side only
  right[12] = 0x00400000;
  left[8] = right[8] = 1;              // Split the same
  const std::vector<ParameterComparison> rows = compareValues(left, right);
  // There is one row per parameter in parameter order, so rows[12] is Wave Clip.
  ASSERT_EQ(rows.size(), 15u);
  std::vector<std::string> differing;
  for (const auto& row : rows)
    if (row.differs) differing.push_back(row.name);
  EXPECT_EQ(differing, (std::vector<std::string>{"Dry", "Wave Clip"}));
  EXPECT_EQ(rows[0].left, "0");
  EXPECT_EQ(rows[0].right, "512");
  // Row text uses the same rendering as parameterValueText, so an off-scale value shows in hex.
  EXPECT_EQ(rows[12].left, "0x00400001");

  const std::string text = comparisonText(rows, "fat", "pedal");
  // Columns are a two-character mark ("* " on rows that differ), the name padded to 20 characters,
  // the left value padded to 12, then the right value.
  EXPECT_NE(text.find("  PARAMETER           fat         pedal\n"), std::string::npos) << text;
  EXPECT_NE(text.find("* Dry                 0           512\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Split               on          on\n"), std::string::npos) << text;
  // The count line is singular for one difference and reads "No differences" for none, as the two
  // checks below show.
  EXPECT_TRUE(text.ends_with("2 differences\n")) << text;
  EXPECT_TRUE(comparisonText(compareValues(left, left), "a", "b").ends_with("No differences\n"));
  right = left;
  right[14] = 1;
  EXPECT_TRUE(comparisonText(compareValues(left, right), "a", "b").ends_with("1 difference\n"));
}

}  // namespace
}  // namespace marrowen
