#include "core/state_readout.h"

#include <charconv>

#include "core/hex_text.h"
#include "core/panel_rules.h"
#include "core/state_rules.h"

namespace marrowen {

namespace {

// Log labels of the parameter block, in block order; a tab follows all but "Sub Mix: ".
constexpr std::array<std::string_view, kParameterCount> kBlockLogLabels = {
    "Dry: ",   "Sub Mix: ",      "Sub -1: ", "Sub -2: ",       "Wave: ",
    "LPF: ",   "HPF: ",          "1st Harmonic: ", "Split: ", "Range: ",
    "Input Lvl: ", "Harmonic pitch: ", "Clip: ", "Dominant notes cut: ", "High notes cut: "};

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::uint32_t Long(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::size_t AssignableSlot(ParameterIndex index) {
  return static_cast<std::size_t>(static_cast<int>(index) - kStandardParameterCount);
}

VersionReadout DecodeVersions(std::span<const std::uint8_t> reply) {
  VersionReadout v;
  v.firmware_version_text = hexField(reply[0], 2);
  v.algorithm_version_text = hexField(reply[1], 2) + hexField(reply[2], 2);
  v.effect_number_text = hexField(reply[3], 2);
  v.firmware_version = versionNumber(v.firmware_version_text);
  v.algorithm_version = versionNumber(v.algorithm_version_text);
  v.firmware_label = "Firmware Version: " + v.firmware_version_text;
  // A version with letters in its digits is not known to be old, so it asks for nothing.
  if (v.firmware_version && *v.firmware_version < kMinimumFirmwareVersion) v.upgrade_message = firmwareUpgradeMessage();
  v.log.push_back("Algorithm version: " + v.algorithm_version_text);
  v.log.push_back("Effect Number: " + v.effect_number_text);
  return v;
}

FootswitchReadout DecodeFootswitchMode(std::span<const std::uint8_t> reply, std::size_t offset) {
  FootswitchReadout f;
  f.mode = reply[offset];
  f.choice = footswitchChoiceOfMode(f.mode);
  f.log = "Footswitch Mode: " + std::to_string(f.mode);
  return f;
}

AssignmentReadout DecodeControlAssignments(std::span<const std::uint8_t> reply, std::size_t offset,
                                           const ParameterSet& parameters) {
  AssignmentReadout a;
  for (int s = 0; s < kControlCount; ++s) {
    auto slot = static_cast<std::size_t>(s);
    if (reply[offset + slot] == 0) {
      a.items[slot] = kNotAssignedItem;
      continue;
    }
    std::uint16_t address = Word(reply, offset + kControlCount + 2 * slot);
    auto control = static_cast<ControlSlot>(s);
    if (control == ControlSlot::Remote) {
      for (std::size_t item = 1; item < kRemoteCodes.size(); ++item)
        if (address == kRemoteCodes[item]) a.items[slot] = static_cast<int>(item);
      continue;
    }
    // 0xFFFF is no address: parameters the image has not addressed yet match nothing.
    if (address == kNoParameterAddress) continue;
    auto match = [&](std::span<const ParameterIndex> choices) {
      // Later matches win the combo box; every match is marked assigned.
      for (std::size_t i = 0; i < choices.size(); ++i) {
        if (parameters.address(choices[i]) != address) continue;
        a.items[slot] = static_cast<int>(i + 1);
        a.assigned[AssignableSlot(choices[i])] = true;
      }
    };
    if (control == ControlSlot::One || control == ControlSlot::Two)
      match(kLevelControlParameters);
    else
      match(kNoteCutControlParameters);
  }
  return a;
}

TuningReadout DecodeTuning(std::span<const std::uint8_t> reply, std::size_t offset) {
  TuningReadout t;
  t.index = reply[offset];
  if (t.index < kTuningItems.size()) t.item = t.index;
  t.log = "Current Tuning: " + std::to_string(t.index);
  return t;
}

ParameterBlockReadout DecodeParameterBlock(std::span<const std::uint8_t> reply, std::size_t offset) {
  ParameterBlockReadout p;
  for (std::size_t i = 0; i < p.values.size(); ++i) {
    p.values[i] = Long(reply, offset + 4 * i);
    std::string line(kBlockLogLabels[i]);
    if (i != static_cast<std::size_t>(ParameterIndex::SubMix)) line += '\t';
    p.log.push_back(line + hexField(p.values[i], 8));
  }
  return p;
}

}  // namespace

bool firmwareAlgorithmCompatible(std::optional<int> firmware, std::optional<int> algorithm) {
  if (!firmware || !algorithm) return false;
  int row = *firmware - kFirstTableFirmware;
  int column = *algorithm - kFirstTableAlgorithm;
  if (row < 0 || row >= 2 || column < 0 || column >= 3) return false;
  return kCompatibilityTable[row][column];
}

std::optional<int> versionNumber(const std::string& hex_digits) {
  int number = 0;
  const char* end = hex_digits.data() + hex_digits.size();
  auto [stop, error] = std::from_chars(hex_digits.data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string firmwareUpgradeMessage() {
  return "A firmware upgrade is required to use the new features. Please upgrade to Firmware " +
         std::to_string(kMinimumFirmwareVersion);
}

std::string compatibilityLogLine(bool compatible) {
  return compatible ? "Firmware and Algorithm are compatible" : "Firmware and Algorithm are not compatible";
}

std::string incompleteReplyMessage(std::size_t entries) {
  return "The pedal's reply was incomplete (" + std::to_string(entries) + " of " +
         std::to_string(kStateReplyLength) + " bytes). Nothing was changed; please try Request again.";
}

ReadoutResult decodeDeviceState(std::span<const std::uint8_t> reply, const ParameterSet& parameters) {
  if (reply.size() < kStateReplyLength) return {std::nullopt, incompleteReplyMessage(reply.size())};
  if (auto fault = stateReplyFault(reply)) return {std::nullopt, senselessReplyMessage(*fault)};
  DeviceState state;
  state.versions = DecodeVersions(reply);
  state.footswitch = DecodeFootswitchMode(reply, kFootswitchModeOffset);
  state.assignments = DecodeControlAssignments(reply, kControlAssignmentsOffset, parameters);
  state.tuning = DecodeTuning(reply, kTuningOffset);
  state.parameters = DecodeParameterBlock(reply, kParameterBlockOffset);
  state.compatible = firmwareAlgorithmCompatible(state.versions.firmware_version, state.versions.algorithm_version);
  state.compatibility_log = compatibilityLogLine(state.compatible);
  return {std::move(state), {}};
}

PanelSettings panelSettingsOfValues(const std::array<std::uint32_t, kParameterCount>& values) {
  auto value = [&](ParameterIndex index) { return values[static_cast<std::size_t>(index)]; };
  auto level = [&](ParameterIndex index) { return levelToAngle(value(index), kLevelFullScale); };
  PanelSettings s;
  s.dial_dry = level(ParameterIndex::Dry);
  s.dial_sub_mix = level(ParameterIndex::SubMix);
  s.dial_minus1_oct = level(ParameterIndex::Minus1Oct);
  s.dial_minus2_oct = level(ParameterIndex::Minus2Oct);
  if (value(ParameterIndex::Wave) == kWaveOnValue) s.wave_on = true;
  if (value(ParameterIndex::Wave) == kWaveOffValue) s.wave_on = false;
  s.dial_low_pass = levelToAngle(value(ParameterIndex::LowPass), kLowPassFullScale);
  s.dial_high_pass = levelToAngle(value(ParameterIndex::HighPass), kHighPassFullScale);
  s.dial_1st_harmonic = level(ParameterIndex::FirstHarmonic);
  if (value(ParameterIndex::Split) == 1) s.split_on = true;
  if (value(ParameterIndex::Split) == 0) s.split_on = false;
  s.dial_range = levelToAngle(value(ParameterIndex::Range), kRangeFullScale);
  s.dial_input_level = level(ParameterIndex::InputLevel);
  s.dial_clip_wave = level(ParameterIndex::WaveClip);
  s.pitch_item = pitchItemOfValue(value(ParameterIndex::HarmonicPitch));
  s.dominant_note_cut_checked = value(ParameterIndex::DominantNoteCut) == 1;
  s.high_note_cut_checked = value(ParameterIndex::HighNotesCut) == 1;
  return s;
}

}  // namespace marrowen
