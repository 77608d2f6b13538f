#pragma once
// Matching the pedal's own knobs and switches to a preset by hand. The editor can only
// show the eight dials and two switches that the pedal's front panel sets; for each, the
// target and the current setting read as a clock position (the travel runs from 7:30
// through 12 o'clock to 4:30), with the way to turn or flip it and whether it is close
// enough.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/parameter_model.h"
#include "core/pedal_settings.h"

namespace marrowen {

// The knobs and switches in the order a player finds them.
inline constexpr std::array<ParameterIndex, 10> kPedalKnobs = {
    ParameterIndex::Dry,      ParameterIndex::SubMix,        ParameterIndex::Minus1Oct, ParameterIndex::Minus2Oct,
    ParameterIndex::LowPass,  ParameterIndex::HighPass,      ParameterIndex::Range,     ParameterIndex::FirstHarmonic,
    ParameterIndex::Wave,     ParameterIndex::Split};

// A knob is close enough within 2 % of its travel (about 5 degrees); a stepped knob
// (Low Pass, High Pass, Range) must sit on the target's step.
inline constexpr double kKnobTolerance = 0.02;

enum class Turn { None, Clockwise, Anticlockwise, FlipOn, FlipOff };

struct KnobReading {
  ParameterIndex parameter = ParameterIndex::Dry;
  std::string name;
  std::string target;  // clock position or "on"/"off"; empty when the preset holds none
  std::string now;     // the same for the pedal's current setting
  Turn turn = Turn::None;
  bool matched = false;
};

bool isPedalSwitch(ParameterIndex parameter);

// Where a knob's value sits on its travel, 0..1; none for a switch or a value off the
// knob's scale.
std::optional<double> knobTravel(ParameterIndex parameter, std::uint32_t value);

// A travel fraction as a clock position to the nearest quarter hour: 0 is "7:30", 0.5
// "12 o'clock", 1 "4:30".
std::string clockPosition(double travel);

KnobReading readKnob(ParameterIndex parameter, std::uint32_t target, std::uint32_t now);
std::vector<KnobReading> readKnobs(const ParameterValues& target, const ParameterValues& now);

// True when every knob and switch with a target matches.
bool allKnobsMatch(const std::vector<KnobReading>& readings);

// "turn clockwise", "turn anticlockwise", "flip to on", "flip to off", "ok".
std::string turnText(const KnobReading& reading);

// One line per knob ("Dry  target 2 o'clock  now 12 o'clock  turn clockwise") and, when
// all match, the closing line "All knobs match.".
std::string knobLines(const std::vector<KnobReading>& readings);

inline constexpr std::string_view kAllKnobsMatch = "All knobs match.";

}  // namespace marrowen
