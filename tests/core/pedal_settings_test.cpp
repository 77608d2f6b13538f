/*
 * Checks how PedalSettings takes in a full block of pedal values and how it handles single player
 * edits. applyReadout and applyPreset return PanelEffects, whose writes name each changed control
 * with its address, value and logged flag, and whose messages carry refusals. The edit functions
 * return an EditOutcome for one change. No write appears until the settings hold addresses, so
 * most tests start from withAddresses. Note-cut results depend on whether a tuning was chosen
 * earlier, so the order of calls matters.
 */
#include "core/pedal_settings.h"

#include <gtest/gtest.h>

#include "core/panel_rules.h"

namespace marrowen {
namespace {

using P = ParameterIndex;

// Settings whose parameters sit at 0x10 + block index, as if a header had given them.
PedalSettings withAddresses() {
  PedalSettings settings;
  // Each parameter gets its own address, so index 3 gets 0x13. addressesKnown is set alongside,
  // because fresh settings send nothing.
  for (int i = 0; i < kParameterCount; ++i)
    settings.parameters.setAddress(static_cast<P>(i), static_cast<std::uint16_t>(0x10 + i));
  settings.addressesKnown = true;
  return settings;
}

// Must stay in step with withAddresses: both use 0x10 plus the parameter's index.
std::uint16_t addressOf(P p) { return static_cast<std::uint16_t>(0x10 + static_cast<int>(p)); }

// Only the parameter block is filled; footswitch, assignments, tuning and versions keep their
// defaults.
DeviceState stateWith(const ParameterValues& values) {
  DeviceState state;
  state.parameters.values = values;
  return state;
}

// Parameters left out stay 0, and a later pair for the same parameter overwrites an earlier one.
ParameterValues valuesWith(std::initializer_list<std::pair<P, std::uint32_t>> changes) {
  ParameterValues values{};
  for (auto [p, v] : changes) values[static_cast<std::size_t>(p)] = v;
  return values;
}

// Levels that no dial angle shows exactly (a dial step is about 3.8 levels).
constexpr std::uint32_t kOddLevel = 0x00200000;  // level 256
// On the same scale as kOddLevel (the level shifted left by 13), this is level 247, which is also
// off every dial step.
constexpr std::uint32_t kOddLevel2 = 0x001EE000;

TEST(PedalSettings, ReadoutWritesBackExactlyTheValuesReadForTheControlsThatChange) {
  PedalSettings settings = withAddresses();
  const ParameterValues read = valuesWith({{P::Dry, kOddLevel},
                                           {P::Minus2Oct, kOddLevel2},
                                           {P::LowPass, 12},  // no handler: never written
                                           {P::InputLevel, 0x003FC000},
                                           {P::HarmonicPitch, 0x00455558},
                                           {P::DominantNoteCut, 1}});
  const PanelEffects effects = applyReadout(settings, stateWith(read));
  // The model keeps each value exactly as read, odd levels included, so later writes can send it
  // unchanged.
  EXPECT_EQ(settings.values(), read);
  // In these expectations the last field is true only for the note-cut entry.
  const std::vector<ParameterWrite> expected = {
      {P::Dry, addressOf(P::Dry), kOddLevel, false},
      {P::Minus2Oct, addressOf(P::Minus2Oct), kOddLevel2, false},
      {P::InputLevel, addressOf(P::InputLevel), 0x003FC000, false},
      {P::HarmonicPitch, addressOf(P::HarmonicPitch), 0x00455558, false},
      {P::DominantNoteCut, addressOf(P::DominantNoteCut), 1, true},
  };
  EXPECT_EQ(effects.writes, expected);
  EXPECT_TRUE(effects.messages.empty());

  // The same state again changes no control, so nothing is written.
  EXPECT_TRUE(applyReadout(settings, stateWith(read)).writes.empty());
  EXPECT_EQ(settings.values(), read);
}

TEST(PedalSettings, ReadoutNeverRefusesOrChecksTheTuningAndWritesNothingWithoutAddresses) {
  PedalSettings settings = withAddresses();
  DeviceState state = stateWith(valuesWith({{P::InputLevel, 0x00400000}, {P::HighNotesCut, 1}}));
  state.assignments.assigned = {true, false, false, false, true};  // Input Level, High Notes Cut
  // An assigned control raises no refusal on readout, unlike applyPreset and turnDial below.
  const PanelEffects effects = applyReadout(settings, state);
  EXPECT_TRUE(effects.messages.empty());
  ASSERT_EQ(effects.writes.size(), 2u);
  EXPECT_EQ(effects.writes[1].value, 1u);  // no tuning, yet the pedal's value goes back as read
  // Readout copies the assignment flags into the model, and those flags are what make later edits
  // refused.
  EXPECT_TRUE(settings.isAssigned(P::InputLevel));

  PedalSettings fresh;  // no header has given addresses yet
  EXPECT_TRUE(applyReadout(fresh, state).writes.empty());
  EXPECT_EQ(fresh.value(P::InputLevel), 0x00400000u);
}

TEST(PedalSettings, ReadoutTakesFootswitchSlotsAndTuningOnlyWhenTheyNameSomething) {
  PedalSettings settings;
  settings.tuning = 4;
  // Trace for the merge: {1,0,0,0,2} with items {none,3,none,2,none} gives {1,3,0,2,2}, because an
  // empty item leaves its slot as it was.
  settings.slotItems = {1, 0, 0, 0, 2};
  DeviceState state;
  state.footswitch.mode = 7;  // no choice: the buttons stay
  state.assignments.items = {std::nullopt, 3, std::nullopt, 2, std::nullopt};
  state.tuning.item = std::nullopt;
  state.versions.firmwareVersion = 6;
  applyReadout(settings, state);
  // The mode number is stored even though it maps to no choice, and footswitch keeps its default.
  EXPECT_EQ(settings.footswitchMode, 7);
  EXPECT_EQ(settings.footswitch, FootswitchChoice{});
  EXPECT_EQ(settings.slotItems, (SlotItems{1, 3, 0, 2, 2}));
  EXPECT_EQ(settings.tuning, 4);
  EXPECT_EQ(settings.firmwareVersion, 6);
}

TEST(PedalSettings, PresetRefusesAssignedControlsAndUnchecksANoteCutWithoutATuning) {
  PedalSettings settings = withAddresses();
  // Marking Wave Clip assigned makes the preset refuse it.
  settings.parameters.assignableOf(P::WaveClip).isAssigned = true;
  const ParameterValues loaded =
      valuesWith({{P::SubMix, kOddLevel}, {P::WaveClip, 0x00600000}, {P::DominantNoteCut, 1}});
  const PanelEffects effects = applyPreset(settings, loaded);
  // Both messages appear once each, with the refusal first and the note-cut warning second.
  EXPECT_EQ(effects.messages,
            (std::vector<std::string>{std::string(kAssignedParameterMessage),
                                      std::string(kNoteCutWithoutTuningMessage)}));
  // Wave Clip gets no write because it is refused. The note cut goes out as 0 and is flagged
  // logged.
  const std::vector<ParameterWrite> expected = {
      {P::SubMix, addressOf(P::SubMix), kOddLevel, false},
      {P::DominantNoteCut, addressOf(P::DominantNoteCut), 0, true},
  };
  EXPECT_EQ(effects.writes, expected);
  // The refused value is kept as loaded (the pedal keeps its own); the note cut is cleared.
  EXPECT_EQ(settings.value(P::WaveClip), 0x00600000u);
  EXPECT_EQ(settings.value(P::DominantNoteCut), 0u);

  // With a tuning the note cut goes out as loaded.
  PedalSettings tuned = withAddresses();
  tuned.tuning = 1;
  const PanelEffects ok = applyPreset(tuned, valuesWith({{P::HighNotesCut, 1}}));
  EXPECT_TRUE(ok.messages.empty());
  EXPECT_EQ(ok.writes, (std::vector<ParameterWrite>{{P::HighNotesCut, addressOf(P::HighNotesCut), 1, true}}));
}

TEST(PedalSettings, PresetValuesStayExactWhateverTheDialsShow) {
  PedalSettings settings = withAddresses();
  settings.tuning = 2;
  ParameterValues values{};
  // Values such as 0x00123457, then 0x00124568, carry low bits that a dial position shifted by 13
  // never produces, so only an untouched copy passes.
  for (int i = 0; i < kParameterCount; ++i) values[static_cast<std::size_t>(i)] = 0x00123457u + 0x1111u * i;
  applyPreset(settings, values);
  EXPECT_EQ(settings.values(), values);
}

TEST(PedalSettings, PlayerEdits) {
  PedalSettings settings = withAddresses();
  // A dial position becomes a value by a left shift of 13, so 511 gives 0x003FE000.
  EditOutcome turn = turnDial(settings, P::InputLevel, 511);
  ASSERT_TRUE(turn.write);
  EXPECT_EQ(*turn.write, (ParameterWrite{P::InputLevel, addressOf(P::InputLevel), 511u << 13, false}));
  // Positions past the top are clamped, so 5000 is sent as 1023 << 13.
  EXPECT_EQ(turnDial(settings, P::WaveClip, 5000).write->value, 1023u << 13);

  settings.parameters.assignableOf(P::InputLevel).isAssigned = true;
  turn = turnDial(settings, P::InputLevel, 100);
  EXPECT_TRUE(turn.refused);
  EXPECT_FALSE(turn.write);
  EXPECT_EQ(turn.message, kAssignedParameterMessage);
  EXPECT_EQ(settings.value(P::InputLevel), 511u << 13);  // the pedal's value stays

  // Step 24 is accepted and maps to 0x00800000, and step 25 is refused.
  const EditOutcome pitch = choosePitchStep(settings, 24);
  EXPECT_EQ(pitch.write->value, 0x00800000u);
  EXPECT_TRUE(choosePitchStep(settings, 25).refused);

  // Ticking a note cut without a tuning sends 0 with the message; with one, 1.
  EditOutcome cut = setNoteCut(settings, P::DominantNoteCut, true);
  EXPECT_EQ(cut.message, kNoteCutWithoutTuningMessage);
  EXPECT_EQ(cut.write->value, 0u);
  // Note-cut writes are flagged logged even when they send 0.
  EXPECT_TRUE(cut.write->logged);
  chooseTuning(settings, 1);
  cut = setNoteCut(settings, P::DominantNoteCut, true);
  EXPECT_TRUE(cut.message.empty());
  EXPECT_EQ(cut.write->value, 1u);
}

TEST(PedalSettings, EditsWithoutAddressesChangeTheModelButSendNothing) {
  PedalSettings settings;
  // The edit is neither refused nor sent, yet the model takes 300 << 13, which is 0x00258000.
  const EditOutcome turn = turnDial(settings, P::WaveClip, 300);
  EXPECT_FALSE(turn.write);
  EXPECT_FALSE(turn.refused);
  EXPECT_EQ(settings.value(P::WaveClip), 300u << 13);
}

TEST(PedalSettings, NoteCutSlotsNeedATuning) {
  PedalSettings settings;
  // With no tuning chosen, item 1 in slot Three is refused and the slot stays kNotAssignedItem,
  // while item 2 in slot One is taken.
  EditOutcome slot = chooseSlotItem(settings, ControlSlot::Three, 1);
  EXPECT_EQ(slot.message, kAssignWithoutTuningMessage);
  EXPECT_EQ(settings.slotItems[2], kNotAssignedItem);
  EXPECT_FALSE(settings.controlAssigned(ControlSlot::Three));
  EXPECT_TRUE(chooseSlotItem(settings, ControlSlot::One, 2).message.empty());
  EXPECT_TRUE(settings.controlAssigned(ControlSlot::One));
  chooseTuning(settings, 3);
  EXPECT_TRUE(chooseSlotItem(settings, ControlSlot::Four, 2).message.empty());
  EXPECT_EQ(settings.slotItems[3], 2);
  chooseTuning(settings, 99);  // not an item: the tuning stays
  EXPECT_EQ(settings.tuning, 3);
  // An accepted variation is stored as a number and reported as its byte in hex, so -1 appears as
  // FF. "+7" gets no text.
  EXPECT_EQ(choosePitchVariation(settings, "-1"), std::optional<std::string>("Semitones variation: FF"));
  EXPECT_EQ(settings.pitchVariation, -1);
  EXPECT_FALSE(choosePitchVariation(settings, "+7"));
}

}  // namespace
}  // namespace marrowen
