#pragma once
// The five control slots (Controls I to IV and the remote footswitch), the items their
// combo boxes offer, and the pedal footswitch's press behaviour.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/parameter_model.h"

namespace marrowen {

enum class ControlSlot : int { One = 0, Two, Three, Four, Remote };

inline constexpr int kNotAssignedItem = 0;

// Controls I and II.
inline constexpr std::array<std::string_view, 4> kLevelControlItems = {"Not Assigned", "Input Level",
                                                                      "1st Harmonic Pitch", "Wave Clip"};
inline constexpr std::array<ParameterIndex, 3> kLevelControlParameters = {
    ParameterIndex::InputLevel, ParameterIndex::HarmonicPitch, ParameterIndex::WaveClip};

// Controls III and IV.
inline constexpr std::array<std::string_view, 3> kNoteCutControlItems = {"Not Assigned", "Dominant Note Cut",
                                                                        "High Notes Cut"};
inline constexpr std::array<ParameterIndex, 2> kNoteCutControlParameters = {ParameterIndex::DominantNoteCut,
                                                                           ParameterIndex::HighNotesCut};

// Remote footswitch, and the codes that stand for its items in messages and replies.
inline constexpr std::array<std::string_view, 3> kRemoteItems = {"Not Assigned", "Bypass", "Preset"};
inline constexpr std::array<std::uint16_t, 3> kRemoteCodes = {0xFFFF, 0xFFFE, 0xFFFD};

inline constexpr std::uint16_t kNotAssignedCode = 0xFFFF;

// Selected item index of each slot's combo box, in slot order.
using SlotItems = std::array<int, kControlCount>;

// The two radio-button groups of the footswitch behaviour.
struct FootswitchChoice {
  bool shortPressChangePreset = false;  // else Bypass
  bool longPressBypass = false;          // else Change Preset

  bool operator==(const FootswitchChoice&) const = default;
};

// The one code the pedal reports: short byte x 2 + long byte.
inline std::uint16_t footswitchModeCode(FootswitchChoice choice) {
  return static_cast<std::uint16_t>((choice.shortPressChangePreset ? 2 : 0) + (choice.longPressBypass ? 1 : 0));
}

// Choice of a reported code 0..3; none for any other code.
inline std::optional<FootswitchChoice> footswitchChoiceOfMode(unsigned code) {
  if (code > 3) return std::nullopt;
  return FootswitchChoice{(code & 2) != 0, (code & 1) != 0};
}

}  // namespace marrowen
