/*
 * Checks a state reply, then splits it into one readout per section: version bytes 0 to 3, the
 * footswitch byte, the control assignments, the tuning byte and the block of 32-bit parameter
 * values. Each readout is built by a helper in the anonymous namespace at the section offsets from
 * the header. decodeDeviceState refuses short or senseless replies before any helper runs, then
 * adds the firmware and algorithm compatibility. panelSettingsOfValues separately turns a value
 * block into control settings.
 */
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

// Big-endian: the byte at `at` is the high half, so 0x12 0x34 reads 0x1234.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Big-endian four-byte read: 00 00 01 00 gives 0x100.
std::uint32_t Long(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Position among the assignable parameters; it is meaningful only for indexes at or after
// kStandardParameterCount.
std::size_t assignableSlot(ParameterIndex index) {
  return static_cast<std::size_t>(static_cast<int>(index) - kStandardParameterCount);
}

VersionReadout decodeVersions(std::span<const std::uint8_t> reply) {
  VersionReadout v;
  v.firmwareVersionText = hexField(reply[0], 2);
  // Two bytes become four hex digits: 00 08 gives "0008", which versionNumber reads as 8.
  v.algorithmVersionText = hexField(reply[1], 2) + hexField(reply[2], 2);
  v.effectNumberText = hexField(reply[3], 2);
  v.firmwareVersion = versionNumber(v.firmwareVersionText);
  v.algorithmVersion = versionNumber(v.algorithmVersionText);
  v.firmwareLine = firmwareLine(reply[0]);
  // A version with letters in its digits is not known to be old, so it asks for nothing.
  if (v.firmwareVersion && *v.firmwareVersion < kMinimumFirmwareVersion) v.upgradeMessage = firmwareUpgradeMessage();
  v.log.push_back("Algorithm version: " + v.algorithmVersionText);
  v.log.push_back("Effect Number: " + v.effectNumberText);
  return v;
}

FootswitchReadout decodeFootswitchMode(std::span<const std::uint8_t> reply, std::size_t offset) {
  FootswitchReadout f;
  f.mode = reply[offset];
  f.choice = footswitchChoiceOfMode(f.mode);
  f.log = "Footswitch Mode: " + std::to_string(f.mode);
  return f;
}

AssignmentReadout decodeControlAssignments(std::span<const std::uint8_t> reply, std::size_t offset,
                                           const ParameterSet& parameters) {
  AssignmentReadout a;
  for (int s = 0; s < kControlCount; ++s) {
    auto slot = static_cast<std::size_t>(s);
    if (reply[offset + slot] == 0) {
      a.items[slot] = kNotAssignedItem;
      continue;
    }
    // Addresses follow the kControlCount flag bytes, two per slot, so slot s reads its address at
    // offset + kControlCount + 2s.
    std::uint16_t address = Word(reply, offset + kControlCount + 2 * slot);
    auto control = static_cast<ControlSlot>(s);
    if (control == ControlSlot::Remote) {
      // Item 0 is never matched. An address that equals no code leaves the item empty, so the
      // combo box keeps its selection.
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
        // The item number is the choice's position plus one.
        a.items[slot] = static_cast<int>(i + 1);
        a.assigned[assignableSlot(choices[i])] = true;
      }
    };
    // Slots One and Two choose among the level parameters; every other slot except Remote chooses
    // among the note-cut parameters.
    if (control == ControlSlot::One || control == ControlSlot::Two)
      match(kLevelControlParameters);
    else
      match(kNoteCutControlParameters);
  }
  return a;
}

TuningReadout decodeTuning(std::span<const std::uint8_t> reply, std::size_t offset) {
  TuningReadout t;
  t.index = reply[offset];
  // An index past the tuning list gives no item. In decodeDeviceState such a reply has already
  // been refused by stateReplyFault.
  if (t.index < kTuningItems.size()) t.item = t.index;
  t.log = "Current Tuning: " + std::to_string(t.index);
  return t;
}

ParameterBlockReadout decodeParameterBlock(std::span<const std::uint8_t> reply, std::size_t offset) {
  ParameterBlockReadout p;
  for (std::size_t i = 0; i < p.values.size(); ++i) {
    // Entry i starts at offset + 4i, so fifteen values from offset 21 end exactly at entry 81.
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
  // The row is the firmware minus 5 and the column the algorithm minus 8. Firmware 6 with
  // algorithm 8 is row 1, column 0, which is true.
  int row = *firmware - kFirstTableFirmware;
  int column = *algorithm - kFirstTableAlgorithm;
  // The bounds match the 2 by 3 table, so pairs outside it are not compatible and are never read
  // out of range.
  if (row < 0 || row >= 2 || column < 0 || column >= 3) return false;
  return kCompatibilityTable[row][column];
}

std::optional<int> versionNumber(const std::string& hexDigits) {
  int number = 0;
  const char* end = hexDigits.data() + hexDigits.size();
  // Base 10, so "10" gives 10. "0A" stops at the A, fails the whole-text check and gives none.
  auto [stop, error] = std::from_chars(hexDigits.data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string firmwareLine(std::uint8_t firmwareByte) { return "Firmware Version: " + hexField(firmwareByte, 2); }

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
  // A reply longer than 81 entries passes this check but is refused by stateReplyFault, which
  // wants exactly 81.
  if (reply.size() < kStateReplyLength) return {std::nullopt, incompleteReplyMessage(reply.size())};
  if (auto fault = stateReplyFault(reply)) return {std::nullopt, senselessReplyMessage(*fault)};
  DeviceState state;
  state.versions = decodeVersions(reply);
  state.footswitch = decodeFootswitchMode(reply, kFootswitchModeOffset);
  state.assignments = decodeControlAssignments(reply, kControlAssignmentsOffset, parameters);
  state.tuning = decodeTuning(reply, kTuningOffset);
  state.parameters = decodeParameterBlock(reply, kParameterBlockOffset);
  // The decimal readings are used, so a version with a letter in its digits is never compatible.
  state.compatible = firmwareAlgorithmCompatible(state.versions.firmwareVersion, state.versions.algorithmVersion);
  state.compatibilityLog = compatibilityLogLine(state.compatible);
  return {std::move(state), {}};
}

PanelSettings panelSettingsOfValues(const std::array<std::uint32_t, kParameterCount>& values) {
  auto value = [&](ParameterIndex index) { return values[static_cast<std::size_t>(index)]; };
  // Most dials share kLevelFullScale; low pass, high pass and range each use their own full scale.
  auto level = [&](ParameterIndex index) { return levelToAngle(value(index), kLevelFullScale); };
  PanelSettings s;
  s.dryDialAngle = level(ParameterIndex::Dry);
  s.subMixDialAngle = level(ParameterIndex::SubMix);
  s.minus1OctDialAngle = level(ParameterIndex::Minus1Oct);
  s.minus2OctDialAngle = level(ParameterIndex::Minus2Oct);
  // A wave value that is neither the on code nor the off code leaves waveOn empty. Split behaves
  // the same for values other than 0 and 1.
  if (value(ParameterIndex::Wave) == kWaveOnValue) s.waveOn = true;
  if (value(ParameterIndex::Wave) == kWaveOffValue) s.waveOn = false;
  s.lowPassDialAngle = levelToAngle(value(ParameterIndex::LowPass), kLowPassFullScale);
  s.highPassDialAngle = levelToAngle(value(ParameterIndex::HighPass), kHighPassFullScale);
  s.firstHarmonicDialAngle = level(ParameterIndex::FirstHarmonic);
  if (value(ParameterIndex::Split) == 1) s.splitOn = true;
  if (value(ParameterIndex::Split) == 0) s.splitOn = false;
  s.rangeDialAngle = levelToAngle(value(ParameterIndex::Range), kRangeFullScale);
  s.inputLevelDialAngle = level(ParameterIndex::InputLevel);
  s.clipWaveDialAngle = level(ParameterIndex::WaveClip);
  s.pitchItem = pitchItemOfValue(value(ParameterIndex::HarmonicPitch));
  // The boxes are checked only for exactly 1; any other value unchecks them.
  s.dominantNoteCutChecked = value(ParameterIndex::DominantNoteCut) == 1;
  s.highNoteCutChecked = value(ParameterIndex::HighNotesCut) == 1;
  return s;
}

}  // namespace marrowen
