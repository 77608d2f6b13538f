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
std::optional<int> versionNumber(const std::string& hex_digits);

std::string firmwareUpgradeMessage();
std::string compatibilityLogLine(bool compatible);
std::string incompleteReplyMessage(std::size_t entries);

struct VersionReadout {
  std::string firmware_version_text;   // 2 digits
  std::string algorithm_version_text;  // 4 digits
  std::string effect_number_text;      // 2 digits
  std::optional<int> firmware_version;
  std::optional<int> algorithm_version;
  std::string firmware_label;                  // label text; also logged first
  std::optional<std::string> upgrade_message;  // shown after the firmware line is logged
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
  // is_assigned of the five assignable parameters, in block order.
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
  std::string compatibility_log;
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
  int dial_dry = 0;
  int dial_sub_mix = 0;
  int dial_minus1_oct = 0;
  int dial_minus2_oct = 0;
  std::optional<bool> wave_on;  // none: leave the switch
  int dial_low_pass = 0;
  int dial_high_pass = 0;
  int dial_1st_harmonic = 0;
  std::optional<bool> split_on;  // none: leave the switch
  int dial_range = 0;
  int dial_input_level = 0;
  int dial_clip_wave = 0;
  std::optional<int> pitch_item;  // none: leave the selection
  bool dominant_note_cut_checked = false;
  bool high_note_cut_checked = false;
};
PanelSettings panelSettingsOfValues(const std::array<std::uint32_t, kParameterCount>& values);

}  // namespace marrowen
