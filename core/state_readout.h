#pragma once
// Decoding of the pedal's state reply into what the editor shows, logs and sets.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/control_slots.h"
#include "core/parameter_model.h"

namespace marrowen {

// Entries the state reply must hold.
inline constexpr std::size_t kStateReplyLength = 81;
inline constexpr int kMinimumFirmwareVersion = 6;

// Offsets of the reply's sections.
inline constexpr std::size_t kFootswitchModeOffset = 4;
inline constexpr std::size_t kControlAssignmentsOffset = 5;
inline constexpr std::size_t kTuningOffset = 20;
inline constexpr std::size_t kParameterBlockOffset = 21;

// Known firmware (5, 6) and algorithm (8, 9, 10) versions and which pairs work together.
inline constexpr int kFirstTableFirmware = 5;
inline constexpr int kFirstTableAlgorithm = 8;
inline constexpr bool kCompatibilityTable[2][3] = {{true, false, false}, {true, false, false}};

// Looks a pair up in kCompatibilityTable; pairs outside it, and versions whose digits do
// not read as a decimal number, are not compatible.
bool firmwareAlgorithmCompatible(std::optional<int> firmware, std::optional<int> algorithm);

// Hex digits of a version read as a decimal number ("10" is 10); none when a digit is a letter.
std::optional<int> versionNumber(const std::string& hexDigits);

std::string firmwareUpgradeMessage();
// The firmware line a readout shows for the pedal's firmware byte ("Firmware Version: 06").
std::string firmwareLine(std::uint8_t firmwareByte);
std::string compatibilityLogLine(bool compatible);
std::string incompleteReplyMessage(std::size_t entries);

struct VersionReadout {
  std::string firmwareVersionText;   // 2 digits
  std::string algorithmVersionText;  // 4 digits
  std::string effectNumberText;      // 2 digits
  std::optional<int> firmwareVersion;
  std::optional<int> algorithmVersion;
  std::string firmwareLine;                   // "Firmware Version: 06": shown, and logged first
  std::optional<std::string> upgradeMessage;  // shown after the firmware line is logged
  std::vector<std::string> log;                // algorithm version, effect number
};

struct FootswitchReadout {
  std::uint16_t mode = 0;                   // footswitchMode
  std::optional<FootswitchChoice> choice;   // none: leave the radio buttons as they are
  std::string log;
};

struct AssignmentReadout {
  // Item to select in each slot's combo box; none: leave it as it is.
  std::array<std::optional<int>, kControlCount> items;
  // isAssigned of the five assignable parameters, in block order.
  std::array<bool, kAssignableParameterCount> assigned{};
};

struct TuningReadout {
  std::uint8_t index = 0;
  // Item of the tuning combo box; none when the index names no tuning, and then the
  // combo box and selectedTuning are left as they are.
  std::optional<int> item;
  std::string log;
};

struct ParameterBlockReadout {
  std::array<std::uint32_t, kParameterCount> values{};  // in block order
  std::vector<std::string> log;
};

// Everything one state reply says, in the order the readout applies it.
struct DeviceState {
  VersionReadout versions;
  FootswitchReadout footswitch;
  AssignmentReadout assignments;
  TuningReadout tuning;
  ParameterBlockReadout parameters;
  bool compatible = false;
  std::string compatibilityLog;
};

struct ReadoutResult {
  std::optional<DeviceState> state;
  std::string error;  // message for the user when there is no state
};

// Decodes a state reply; assignments are matched against the parameters' addresses.
// Only a reply of exactly kStateReplyLength entries whose fields a pedal can send (see
// state_rules.h) gives a state; any other gives none and the message for the user.
ReadoutResult decodeDeviceState(std::span<const std::uint8_t> reply, const ParameterSet& parameters);

// Control settings that show a set of parameter values, in the order they are applied.
struct PanelSettings {
  int dryDialAngle = 0;
  int subMixDialAngle = 0;
  int minus1OctDialAngle = 0;
  int minus2OctDialAngle = 0;
  std::optional<bool> waveOn;  // none: leave the switch
  int lowPassDialAngle = 0;
  int highPassDialAngle = 0;
  int firstHarmonicDialAngle = 0;
  std::optional<bool> splitOn;  // none: leave the switch
  int rangeDialAngle = 0;
  int inputLevelDialAngle = 0;
  int clipWaveDialAngle = 0;
  std::optional<int> pitchItem;  // none: leave the selection
  bool dominantNoteCutChecked = false;
  bool highNoteCutChecked = false;
};
PanelSettings panelSettingsOfValues(const std::array<std::uint32_t, kParameterCount>& values);

}  // namespace marrowen
