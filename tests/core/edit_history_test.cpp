// Undo, redo and the A/B slots as sequences of steps on snapshots of the values.
#include "core/edit_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using marrowen::AbSlots;
using marrowen::EditHistory;
using marrowen::ParameterIndex;
using marrowen::ParameterValues;

// A snapshot with Input Level and Wave Clip at the given wire values.
ParameterValues snap(std::uint32_t input, std::uint32_t clip) {
  ParameterValues v{};
  v[static_cast<std::size_t>(ParameterIndex::InputLevel)] = input;
  v[static_cast<std::size_t>(ParameterIndex::WaveClip)] = clip;
  return v;
}

TEST(Differences, AreTheParametersThatChangedInBlockOrder) {
  using P = std::vector<ParameterIndex>;
  EXPECT_EQ(marrowen::differences(snap(1, 2), snap(1, 2)), P{});
  EXPECT_EQ(marrowen::differences(snap(1, 2), snap(3, 2)), P{ParameterIndex::InputLevel});
  EXPECT_EQ(marrowen::differences(snap(1, 2), snap(3, 4)), (P{ParameterIndex::InputLevel, ParameterIndex::WaveClip}));
  ParameterValues dry = snap(1, 2);
  dry[0] = 7;
  EXPECT_EQ(marrowen::differences(dry, snap(1, 2)), P{ParameterIndex::Dry});
}

TEST(EditHistory, UndoAndRedoWalkTheChangesBackAndForth) {
  // Steps: r(a,b) records a change, u undoes, d redoes; each gives what it returns.
  struct Step {
    char what;
    ParameterValues before, after;
    std::optional<ParameterValues> expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing to undo or redo", {{'u', {}, {}, std::nullopt}, {'d', {}, {}, std::nullopt}}},
      {"undo returns the values before",
       {{'r', snap(1, 0), snap(2, 0), {}}, {'r', snap(2, 0), snap(2, 5), {}},
        {'u', {}, {}, snap(2, 0)}, {'u', {}, {}, snap(1, 0)}, {'u', {}, {}, std::nullopt}}},
      {"redo returns the values after",
       {{'r', snap(1, 0), snap(2, 0), {}}, {'u', {}, {}, snap(1, 0)}, {'d', {}, {}, snap(2, 0)},
        {'d', {}, {}, std::nullopt}}},
      {"a new change forgets what was undone",
       {{'r', snap(1, 0), snap(2, 0), {}}, {'u', {}, {}, snap(1, 0)}, {'r', snap(1, 0), snap(3, 0), {}},
        {'d', {}, {}, std::nullopt}, {'u', {}, {}, snap(1, 0)}}},
      {"a change that changed nothing is not kept",
       {{'r', snap(1, 0), snap(1, 0), {}}, {'u', {}, {}, std::nullopt}}},
  };
  for (const Case& c : cases) {
    EditHistory history;
    int n = 0;
    for (const Step& s : c.steps) {
      ++n;
      if (s.what == 'r') {
        history.record(s.before, s.after);
        continue;
      }
      const auto got = s.what == 'u' ? history.undo() : history.redo();
      EXPECT_EQ(got, s.expected) << c.name << ", step " << n;
    }
  }
}

TEST(AbSlots, CopyToBThenToggleSwapsAndKeepsEachSlotsChanges) {
  AbSlots ab;
  EXPECT_EQ(ab.toggle(snap(1, 1)), std::nullopt);  // B empty: nothing to switch to
  EXPECT_EQ(ab.playing(), AbSlots::Slot::A);
  ab.copyToB(snap(1, 1));
  EXPECT_EQ(ab.toggle(snap(5, 5)), snap(1, 1));  // A was changed to 5,5 after the copy
  EXPECT_EQ(ab.playing(), AbSlots::Slot::B);
  EXPECT_EQ(ab.toggle(snap(1, 9)), snap(5, 5));  // B changed while it played
  EXPECT_EQ(ab.playing(), AbSlots::Slot::A);
  EXPECT_EQ(ab.toggle(snap(5, 5)), snap(1, 9));
}

}  // namespace
