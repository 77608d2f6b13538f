/*
 * Checks the panel's rules for refusing edits, the note-cut check box, note-cut assignment and the
 * pitch variation items; a tuning of 0 means none has been chosen.
 */
#include "core/panel_rules.h"

#include <gtest/gtest.h>

using namespace marrowen;

TEST(PanelRules, AssignedParametersAreRefusedOutsideTheReadout) {
  // Only the true, false pair is refused.
  EXPECT_TRUE(editRefused(true, false));
  EXPECT_FALSE(editRefused(true, true));
  EXPECT_FALSE(editRefused(false, false));
}

TEST(PanelRules, NoteCutCheckBox) {
  struct Case {
    bool checked;
    std::uint8_t tuning;
    bool message;
    bool uncheck;
    std::uint32_t value;
  };
  const Case cases[] = {
      {true, 1, false, false, 1},   // ticked with "Standard (EADGBE)"
      {false, 1, false, false, 0},
      {true, 0, true, true, 0},     // ticked without a tuning: undone with the message
      {false, 0, false, false, 0},  // clearing needs no tuning and shows nothing
  };
  for (const auto& c : cases) {
    // Ticking with a tuning gives value 1; ticking with tuning 0 undoes the tick and asks for the
    // message; clearing gives 0 in both cases.
    auto change = noteCutCheckChange(c.checked, c.tuning);
    EXPECT_EQ(change.showTuningMessage, c.message) << c.checked << int(c.tuning);
    EXPECT_EQ(change.uncheck, c.uncheck) << c.checked << int(c.tuning);
    EXPECT_EQ(change.value, c.value) << c.checked << int(c.tuning);
  }
}

TEST(PanelRules, NoteCutAssignmentNeedsATuning) {
  struct Case {
    int item;
    std::uint8_t tuning;
    bool readout;
    bool refused;
  };
  const Case cases[] = {
      {1, 0, false, true}, {2, 0, false, true}, {1, 0, true, false}, {2, 3, false, false},
      {0, 0, false, false},
  };
  // Items 1 and 2 are refused without a tuning unless the readout flag is set; item 0 passes.
  for (const auto& c : cases)
    EXPECT_EQ(noteCutAssignNeedsTuning(c.item, c.tuning, c.readout), c.refused)
        << c.item << " " << int(c.tuning) << " " << c.readout;
}

TEST(PanelRules, PitchVariationItems) {
  struct Case {
    const char* item;
    std::optional<std::int8_t> variation;
    const char* log;
  };
  const Case cases[] = {
      {"-5", -5, "Semitones variation: FB"}, {"-1", -1, "Semitones variation: FF"},
      {"0", 0, "Semitones variation: 00"},   {"+3", 3, "Semitones variation: 03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pitchVariationOfItem(c.item), c.variation) << c.item;
    // The log shows the variation as a two's-complement byte: -5 as FB, -1 as FF.
    EXPECT_EQ(semitonesVariationLogLine(*c.variation), c.log);
  }
  // Unsigned text, items outside -5..+3 and empty text give no variation.
  for (const char* bad : {"3", "+4", "-6", ""}) EXPECT_EQ(pitchVariationOfItem(bad), std::nullopt) << bad;
  EXPECT_EQ(kPitchVariationItems[kInitialPitchVariationItem], "0");
}
