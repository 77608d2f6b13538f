/*
 * Tests decoding of the pedal's 81-entry state reply into DeviceState, and the helpers that judge
 * and render it. Reply holds the fields in wire order and bytes() serializes them. decodeReply
 * checks the length, decodes against the addresses from carriedParameters, and returns either the
 * state or a default after a failed expectation. The tests cover versions and compatibility,
 * refusal of implausible replies, footswitch codes, slot assignment by address, tuning, the
 * parameter block with its log lines, and panelSettingsOfValues.
 */
#include "core/state_readout.h"
#include "core/state_rules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace marrowen;

namespace {

// assignParameterAddresses reads this header to give the assignable parameters their addresses,
// which the slot tests below then match against.
constexpr const char* kCarriedHeader =
    "001220000B00E800770073000300CC00DE00A000E9004C005B0051000A006E00E7001B000C";

// A state reply built field by field; the defaults are a pedal with firmware 06 and
// algorithm 0008, nothing assigned and every value 0.
struct Reply {
  std::uint8_t firmware = 0x06;
  std::uint16_t algorithm = 0x0008;
  std::uint8_t effect = 0x01;
  std::uint8_t footswitch = 0;
  // Any nonzero flag marks a slot as set.
  std::array<std::uint8_t, kControlCount> flags{};
  // Every slot holds 0xFFFF. With no flag set, these addresses are not matched.
  std::array<std::uint16_t, kControlCount> addresses{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::uint8_t tuning = 0;
  std::array<std::uint32_t, kParameterCount> values{};

  // Multi-byte fields are big-endian: 1 firmware + 2 algorithm + 1 effect + 1 footswitch + 5 flags
  // + 10 address bytes + 1 tuning + 15 × 4 value bytes = 81.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> b{firmware, static_cast<std::uint8_t>(algorithm >> 8),
                                static_cast<std::uint8_t>(algorithm), effect, footswitch};
    b.insert(b.end(), flags.begin(), flags.end());
    for (auto a : addresses) {
      b.push_back(static_cast<std::uint8_t>(a >> 8));
      b.push_back(static_cast<std::uint8_t>(a));
    }
    b.push_back(tuning);
    for (auto v : values)
      for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    return b;
  }
};

ParameterSet carriedParameters() {
  ParameterSet set;
  // EXPECT rather than ASSERT, because gtest ASSERT macros need a void function. A failure still
  // fails the calling test.
  EXPECT_TRUE(assignParameterAddresses(set, kCarriedHeader));
  return set;
}

// The default argument builds a fresh address set on each call, and passing a set lets a test
// change one address.
DeviceState decodeReply(const Reply& reply, const ParameterSet& parameters = carriedParameters()) {
  auto bytes = reply.bytes();
  EXPECT_EQ(bytes.size(), kStateReplyLength);
  auto result = decodeDeviceState(bytes, parameters);
  EXPECT_TRUE(result.state) << result.error;
  // A default state lets the test go on after the failure has been recorded.
  return result.state.value_or(DeviceState{});
}

}  // namespace

TEST(StateReadout, VersionsOfACurrentPedal) {
  DeviceState state = decodeReply(Reply{});
  const auto& v = state.versions;
  // Firmware prints as two hex digits and the algorithm as four.
  EXPECT_EQ(v.firmwareLine, "Firmware Version: 06");
  EXPECT_FALSE(v.upgradeMessage);
  EXPECT_EQ(v.log, (std::vector<std::string>{"Algorithm version: 0008", "Effect Number: 01"}));
  EXPECT_EQ(state.footswitch.mode, 0);
  EXPECT_EQ(state.footswitch.log, "Footswitch Mode: 0");
  EXPECT_EQ(state.compatibilityLog, "Firmware and Algorithm are compatible");
}

TEST(StateReadout, FirmwareAndAlgorithmPairs) {
  struct Case {
    std::uint8_t firmware;
    std::uint16_t algorithm;
    const char* label;
    bool upgrade;
    bool compatible;
  };
  // Only pairs a pedal can report decode; the rest of the table is checked on its own.
  const Case cases[] = {
      {0x06, 0x0008, "Firmware Version: 06", false, true},
      {0x05, 0x0008, "Firmware Version: 05", true, true},
  };
  for (const auto& c : cases) {
    Reply reply;
    reply.firmware = c.firmware;
    reply.algorithm = c.algorithm;
    DeviceState state = decodeReply(reply);
    EXPECT_EQ(state.versions.firmwareLine, c.label);
    EXPECT_EQ(state.versions.upgradeMessage.has_value(), c.upgrade) << c.label;
    EXPECT_EQ(state.compatible, c.compatible) << c.label << " " << state.versions.algorithmVersionText;
  }
  struct Pair {
    std::optional<int> firmware, algorithm;
    bool compatible;
  };
  // Only firmware 5 or 6 with algorithm 8 is compatible here, and a missing firmware or algorithm
  // makes the pair incompatible.
  const Pair pairs[] = {{6, 8, true},   {5, 8, true},   {6, 9, false},  {5, 10, false},
                        {4, 8, false},  {7, 8, false},  {6, 7, false},  {6, 11, false},
                        {std::nullopt, 8, false},       {6, std::nullopt, false}};
  for (const auto& p : pairs)
    EXPECT_EQ(firmwareAlgorithmCompatible(p.firmware, p.algorithm), p.compatible)
        << p.firmware.value_or(-1) << "/" << p.algorithm.value_or(-1);
  EXPECT_EQ(firmwareUpgradeMessage(),
            "A firmware upgrade is required to use the new features. Please upgrade to Firmware 6");
  EXPECT_EQ(compatibilityLogLine(false), "Firmware and Algorithm are not compatible");
}

TEST(StateReadout, ShortReplyGivesAnErrorAndNoState) {
  auto bytes = Reply{}.bytes();
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{80}}) {
    // first keeps the leading bytes, so a size of 80 is one short of a full reply.
    auto result = decodeDeviceState(std::span(bytes).first(size), carriedParameters());
    EXPECT_FALSE(result.state) << size;
    EXPECT_EQ(result.error, incompleteReplyMessage(size));
    EXPECT_NE(result.error.find(std::to_string(size) + " of 81"), std::string::npos);
  }
}

// Every field a pedal cannot send refuses the whole reply, with a message that says why.
TEST(StateReadout, ImplausibleRepliesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(Reply&)> change;
    std::size_t extra;  // entries after the 81st
    const char* why;
  };
  // Extra entries are appended as 6, so two replies run together differ from one only in length:
  // 81 + 41 = 122.
  const Case cases[] = {
      {"82 entries", [](Reply&) {}, 1, "it held 82 entries instead of 81"},
      {"two replies run together", [](Reply&) {}, 41, "it held 122 entries instead of 81"},
      {"firmware 4", [](Reply& r) { r.firmware = 0x04; }, 0, "firmware 04 is not a known firmware"},
      {"firmware 7", [](Reply& r) { r.firmware = 0x07; }, 0, "firmware 07 is not a known firmware"},
      {"firmware with a letter", [](Reply& r) { r.firmware = 0x0A; }, 0, "firmware 0A is not a known firmware"},
      {"firmware 0x10 reads as 10", [](Reply& r) { r.firmware = 0x10; }, 0, "firmware 10 is not a known firmware"},
      {"algorithm 9, not carried", [](Reply& r) { r.algorithm = 0x0009; }, 0,
       "algorithm 0009 is not the algorithm of a carried effect"},
      {"algorithm 0x0800", [](Reply& r) { r.algorithm = 0x0800; }, 0,
       "algorithm 0800 is not the algorithm of a carried effect"},
      {"footswitch 4", [](Reply& r) { r.footswitch = 4; }, 0, "footswitch code 4 is not one of 0 to 3"},
      {"footswitch 255", [](Reply& r) { r.footswitch = 255; }, 0, "footswitch code 255 is not one of 0 to 3"},
      {"tuning 8", [](Reply& r) { r.tuning = 8; }, 0, "tuning 8 is not one of 0 to 7"},
      {"tuning 200", [](Reply& r) { r.tuning = 200; }, 0, "tuning 200 is not one of 0 to 7"},
  };
  for (const auto& c : cases) {
    Reply reply;
    c.change(reply);
    auto bytes = reply.bytes();
    bytes.insert(bytes.end(), c.extra, std::uint8_t{6});
    const ReadoutResult result = decodeDeviceState(bytes, carriedParameters());
    EXPECT_FALSE(result.state) << c.name;
    EXPECT_EQ(stateReplyFault(bytes), std::optional<std::string>(c.why)) << c.name;
    // The decode error wraps the same reason that stateReplyFault returns.
    EXPECT_EQ(result.error, "The pedal's reply did not make sense (" + std::string(c.why) +
                                "). Nothing was changed; please try Request again.")
        << c.name;
  }
  // The edges of each set are accepted.
  for (auto change : std::vector<std::function<void(Reply&)>>{
           [](Reply& r) { r.firmware = 0x05; }, [](Reply& r) { r.footswitch = 3; },
           [](Reply& r) { r.tuning = 7; }}) {
    Reply reply;
    change(reply);
    EXPECT_EQ(stateReplyFault(reply.bytes()), std::nullopt);
  }
}

TEST(StateReadout, FootswitchCodes) {
  struct Case {
    std::uint8_t code;
    std::optional<FootswitchChoice> choice;
  };
  // Code 1 sets the second boolean, 2 the first and 3 both, and footswitchModeCode maps each
  // choice back to its code.
  const Case cases[] = {
      {0, FootswitchChoice{false, false}}, {1, FootswitchChoice{false, true}},
      {2, FootswitchChoice{true, false}},  {3, FootswitchChoice{true, true}},
  };
  for (const auto& c : cases) {
    Reply reply;
    reply.footswitch = c.code;
    DeviceState state = decodeReply(reply);
    EXPECT_EQ(state.footswitch.choice, c.choice) << int(c.code);
    EXPECT_EQ(state.footswitch.log, "Footswitch Mode: " + std::to_string(c.code));
    if (c.choice) {
      EXPECT_EQ(footswitchModeCode(*c.choice), c.code);
    }
  }
}

TEST(StateReadout, NoFlagsSetEverySlotToNotAssigned) {
  Reply reply;
  reply.addresses = {0x000A, 0x006E, 0x001B, 0x000C, 0xFFFD};  // ignored without flags
  DeviceState state = decodeReply(reply);
  // Every item is kNotAssignedItem and no parameter is marked.
  for (const auto& item : state.assignments.items) EXPECT_EQ(item, kNotAssignedItem);
  for (bool assigned : state.assignments.assigned) EXPECT_FALSE(assigned);
}

TEST(StateReadout, AssignedSlots) {
  using Items = std::array<std::optional<int>, kControlCount>;
  using Assigned = std::array<bool, kAssignableParameterCount>;  // Input, Pitch, Clip, Dominant, High
  struct Case {
    const char* name;
    std::array<std::uint8_t, kControlCount> flags;
    std::array<std::uint16_t, kControlCount> addresses;
    Items items;
    Assigned assigned;
  };
  // In the first case 0x000C in slot three selects item 2 and marks the fifth assignable
  // parameter. Slot five's 0xFFFE and 0xFFFD select items 1 and 2 without marking anything. An
  // address a slot does not offer gives nullopt, so the combo box is kept, even for 0x000C in slot
  // two or 0x000A in slot three. A flag of 7 counts as set.
  const Case cases[] = {
      {"III on High Notes Cut", {0, 0, 1, 0, 0}, {0, 0, 0x000C, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 0, 0, 1}},
      {"every slot", {1, 1, 1, 1, 1}, {0x000A, 0x00E7, 0x001B, 0x000C, 0xFFFE},
       {1, 3, 1, 2, 1}, {1, 0, 1, 1, 1}},
      {"remote Preset", {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0xFFFD}, {0, 0, 0, 0, 2}, {}},
      {"unknown addresses keep the combo boxes", {1, 1, 1, 1, 1}, {0x1234, 0x000C, 0x000A, 0xFFFF, 0x1234},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {}},
      {"I on Pitch", {7, 0, 0, 0, 0}, {0x006E, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Reply reply;
    reply.flags = c.flags;
    reply.addresses = c.addresses;
    DeviceState state = decodeReply(reply);
    EXPECT_EQ(state.assignments.items, c.items) << c.name;
    EXPECT_EQ(state.assignments.assigned, c.assigned) << c.name;
  }
}

TEST(StateReadout, SharedAddressSelectsTheLaterItemAndMarksBoth) {
  ParameterSet set = carriedParameters();
  set.setAddress(ParameterIndex::WaveClip, 0x000A);  // same as "Input Level"
  Reply reply;
  reply.flags = {1, 0, 0, 0, 0};
  reply.addresses[0] = 0x000A;
  DeviceState state = decodeReply(reply, set);
  // Item 3 belongs to Wave Clip, the later of the two parameters matching 0x000A.
  EXPECT_EQ(state.assignments.items[0], 3);
  EXPECT_EQ(state.assignments.assigned, (std::array<bool, 5>{true, false, true, false, false}));
}

TEST(StateReadout, UnaddressedParametersMatchNothing) {
  // Before any image gave addresses, all assignable parameters are at 0xFFFF.
  Reply reply;
  reply.flags = {1, 1, 1, 1, 0};
  // Slot five's flag is left clear, so only slots one to four are checked for nullopt.
  DeviceState state = decodeReply(reply, ParameterSet{});
  for (int s = 0; s < 4; ++s) EXPECT_EQ(state.assignments.items[static_cast<std::size_t>(s)], std::nullopt);
  for (bool assigned : state.assignments.assigned) EXPECT_FALSE(assigned);
}

TEST(StateReadout, TuningIndex) {
  struct Case {
    std::uint8_t index;
    std::optional<int> item;
  };
  // Each tuning index maps to the item of the same number.
  const Case cases[] = {{0, 0}, {3, 3}, {7, 7}};
  for (const auto& c : cases) {
    Reply reply;
    reply.tuning = c.index;
    DeviceState state = decodeReply(reply);
    EXPECT_EQ(state.tuning.index, c.index);
    EXPECT_EQ(state.tuning.item, c.item) << int(c.index);
    EXPECT_EQ(state.tuning.log, "Current Tuning: " + std::to_string(c.index));
  }
}

TEST(StateReadout, ParameterBlockValuesAndLogLines) {
  Reply reply;
  // Each value differs in its low byte so a field swap would show. The first and last are replaced
  // with a real level and with all bits set.
  for (std::size_t i = 0; i < reply.values.size(); ++i) reply.values[i] = 0x01020300u + static_cast<std::uint32_t>(i);
  reply.values[0] = 0x007FE000;
  reply.values[14] = 0xFFFFFFFF;
  DeviceState state = decodeReply(reply);
  EXPECT_EQ(state.parameters.values, reply.values);
  // Lines pair the pedal's short labels with eight upper-case hex digits, and every label except
  // Sub Mix is followed by a tab.
  const std::vector<std::string> expected = {
      "Dry: \t007FE000",          "Sub Mix: 01020301",        "Sub -1: \t01020302",
      "Sub -2: \t01020303",       "Wave: \t01020304",         "LPF: \t01020305",
      "HPF: \t01020306",          "1st Harmonic: \t01020307", "Split: \t01020308",
      "Range: \t01020309",        "Input Lvl: \t0102030A",    "Harmonic pitch: \t0102030B",
      "Clip: \t0102030C",         "Dominant notes cut: \t0102030D", "High notes cut: \tFFFFFFFF"};
  EXPECT_EQ(state.parameters.log, expected);
}

TEST(StateReadout, PanelSettingsOfValues) {
  std::array<std::uint32_t, kParameterCount> values{};
  auto set = [&](ParameterIndex index, std::uint32_t value) { values[static_cast<std::size_t>(index)] = value; };
  set(ParameterIndex::Dry, 0x003FC000);
  set(ParameterIndex::SubMix, 0x00800000);
  set(ParameterIndex::Wave, 0x00400000);
  set(ParameterIndex::LowPass, 12);
  set(ParameterIndex::HighPass, 16);
  set(ParameterIndex::Split, 1);
  set(ParameterIndex::Range, 11);
  set(ParameterIndex::InputLevel, 0x00400000);
  set(ParameterIndex::HarmonicPitch, 0x00455558);
  set(ParameterIndex::DominantNoteCut, 0x00000300);  // a tuning stored through Control III
  set(ParameterIndex::HighNotesCut, 1);
  // Minus1Oct and WaveClip stay 0 and show -135. A DominantNoteCut of 0x300 leaves its box
  // unticked, while a HighNotesCut of 1 ticks its box.
  PanelSettings s = panelSettingsOfValues(values);
  EXPECT_EQ(s.dryDialAngle, 91);
  EXPECT_EQ(s.subMixDialAngle, -45);
  EXPECT_EQ(s.minus1OctDialAngle, -135);
  EXPECT_EQ(s.waveOn, true);
  EXPECT_EQ(s.lowPassDialAngle, 90);
  EXPECT_EQ(s.highPassDialAngle, -45);
  EXPECT_EQ(s.splitOn, true);
  EXPECT_EQ(s.rangeDialAngle, 90);
  EXPECT_EQ(s.inputLevelDialAngle, 89);
  EXPECT_EQ(s.clipWaveDialAngle, -135);
  EXPECT_EQ(s.pitchItem, 13);  // "+1"
  EXPECT_FALSE(s.dominantNoteCutChecked);
  EXPECT_TRUE(s.highNoteCutChecked);
}

TEST(StateReadout, SwitchesAndPitchLeftAsTheyAreForOtherValues) {
  struct Case {
    std::uint32_t wave;
    std::uint32_t split;
    std::uint32_t pitch;
    std::optional<bool> waveOn;
    std::optional<bool> splitOn;
    std::optional<int> pitchItem;
  };
  // Values outside each control's known set give nullopt, so the panel keeps its state. Wave takes
  // only 0x00400000 or 0x00600000, and split only 0 or 1. Pitch 0x00200000 is item 0 and
  // 0x00800000 is item 24, while 0x00410000 matches no item.
  const Case cases[] = {
      {0x00500000, 2, 0x00410000, std::nullopt, std::nullopt, std::nullopt},
      {0x00600000, 0, 0x00200000, false, false, 0},
      {0x00400000, 0xFFFFFFFF, 0x00800000, true, std::nullopt, 24},
  };
  for (const auto& c : cases) {
    std::array<std::uint32_t, kParameterCount> values{};
    values[static_cast<std::size_t>(ParameterIndex::Wave)] = c.wave;
    values[static_cast<std::size_t>(ParameterIndex::Split)] = c.split;
    values[static_cast<std::size_t>(ParameterIndex::HarmonicPitch)] = c.pitch;
    PanelSettings s = panelSettingsOfValues(values);
    EXPECT_EQ(s.waveOn, c.waveOn) << std::hex << c.wave;
    EXPECT_EQ(s.splitOn, c.splitOn) << c.split;
    EXPECT_EQ(s.pitchItem, c.pitchItem) << std::hex << c.pitch;
  }
}
