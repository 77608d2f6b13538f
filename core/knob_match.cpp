/*
 * Compares a preset's target values with the pedal's current values for each front-panel knob and
 * switch, producing one KnobReading per control in kPedalKnobs order. Switches are compared by
 * their on and off wire values. Knobs are compared by travel fraction, which is also shown as a
 * clock position. knobLines formats the readings, using turnText for the advice column and
 * allKnobsMatch for the closing line.
 */
#include "core/knob_match.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace marrowen {

namespace {

// The full scale of a stepped knob; 0 for a level knob.
std::uint32_t stepsOf(ParameterIndex parameter) {
  switch (parameter) {
    case ParameterIndex::LowPass: return kLowPassFullScale;
    case ParameterIndex::HighPass: return kHighPassFullScale;
    case ParameterIndex::Range: return kRangeFullScale;
    default: return 0;
  }
}

// A switch's position: true on, false off, none for another value.
std::optional<bool> switchOn(ParameterIndex parameter, std::uint32_t value) {
  // Wave has its own on and off wire values; Split uses 1 and 0.
  const std::uint32_t on = parameter == ParameterIndex::Wave ? kWaveOnValue : 1;
  const std::uint32_t off = parameter == ParameterIndex::Wave ? kWaveOffValue : 0;
  if (value == on) return true;
  if (value == off) return false;
  return std::nullopt;
}

}  // namespace

bool isPedalSwitch(ParameterIndex parameter) {
  return parameter == ParameterIndex::Wave || parameter == ParameterIndex::Split;
}

std::optional<double> knobTravel(ParameterIndex parameter, std::uint32_t value) {
  if (isPedalSwitch(parameter)) return std::nullopt;
  // Stepped knobs read the value as a step count directly: Low Pass 12 of 24 is travel 0.5.
  if (const std::uint32_t steps = stepsOf(parameter)) {
    if (value > steps) return std::nullopt;
    return double(value) / double(steps);
  }
  if (value > kLevelFullScale) return std::nullopt;
  // Shifting right by 13 gives the 10-bit level. Full scale 0x800000 shifts to 1024, which is
  // clamped to 1023 so it reads as travel 1.0. Example: 0x400000 is level 512, travel about
  // 0.5005.
  return double(std::min<std::uint32_t>(value >> kLevelShift, kMaxLevel)) / double(kMaxLevel);
}

std::string clockPosition(double travel) {
  travel = std::clamp(travel, 0.0, 1.0);
  // 270 degrees of travel are nine hours on the clock face, starting at half past seven.
  const int quarters = int(std::lround((7.5 + 9.0 * travel) * 4.0));
  int hour = (quarters / 4) % 12;
  // 12 % 12 is 0, so noon is shown as 12.
  if (hour == 0) hour = 12;
  const int minutes = (quarters % 4) * 15;
  if (minutes == 0) return std::to_string(hour) + " o'clock";
  return std::to_string(hour) + ":" + std::to_string(minutes);
}

KnobReading readKnob(ParameterIndex parameter, std::uint32_t target, std::uint32_t now) {
  KnobReading r;
  r.parameter = parameter;
  r.name = std::string(kParameterBlockOrder[std::size_t(parameter)]);
  if (isPedalSwitch(parameter)) {
    const std::optional<bool> want = switchOn(parameter, target), is = switchOn(parameter, now);
    if (want) r.target = *want ? "on" : "off";
    if (is) r.now = *is ? "on" : "off";
    // A target that is neither on nor off counts as matched. An unreadable current value against a
    // readable target does not match, so the reading still gets a flip direction.
    r.matched = !want || want == is;
    if (!r.matched) r.turn = *want ? Turn::FlipOn : Turn::FlipOff;
    return r;
  }
  const std::optional<double> want = knobTravel(parameter, target), is = knobTravel(parameter, now);
  if (want) r.target = clockPosition(*want);
  if (is) r.now = clockPosition(*is);
  if (!want) {
    r.matched = true;
    return r;
  }
  // A reading off the scale counts as the far end, so the arrow still points home.
  const double at = is.value_or(1.0);
  const std::uint32_t steps = stepsOf(parameter);
  // Level knobs compare in level units with a tolerance of 0.02 * 1023 = 20.46; stepped knobs
  // compare in steps and need an exact match. The 1e-9 absorbs floating rounding of equal values.
  // Example: target level 512, now 500 gives a distance of 12, which matches.
  const double tolerance = steps ? 0.0 : kKnobTolerance * kMaxLevel;
  const double distance = (*want - at) * (steps ? double(steps) : double(kMaxLevel));
  // A current value off the scale never matches, even when its assumed far end equals the target.
  r.matched = is && std::abs(distance) <= tolerance + 1e-9;
  // A positive distance means the target lies further along the travel than the current setting.
  if (!r.matched) r.turn = distance > 0 ? Turn::Clockwise : Turn::Anticlockwise;
  return r;
}

std::vector<KnobReading> readKnobs(const ParameterValues& target, const ParameterValues& now) {
  std::vector<KnobReading> readings;
  for (ParameterIndex p : kPedalKnobs) readings.push_back(readKnob(p, target[std::size_t(p)], now[std::size_t(p)]));
  return readings;
}

bool allKnobsMatch(const std::vector<KnobReading>& readings) {
  return std::all_of(readings.begin(), readings.end(), [](const KnobReading& r) { return r.matched; });
}

std::string turnText(const KnobReading& reading) {
  switch (reading.turn) {
    case Turn::Clockwise: return "turn clockwise";
    case Turn::Anticlockwise: return "turn anticlockwise";
    case Turn::FlipOn: return "flip to on";
    case Turn::FlipOff: return "flip to off";
    case Turn::None: break;
  }
  // Turn::None with an empty target means the preset held no readable value for this control.
  return reading.target.empty() ? "not set by the preset" : "ok";
}

std::string knobLines(const std::vector<KnobReading>& readings) {
  std::string text;
  for (const KnobReading& r : readings) {
    auto padded = [](std::string s, std::size_t width) {
      // Padding always leaves at least one space after the text, so a long name still stays apart
      // from the next column.
      s.resize(std::max(width, s.size() + 1), ' ');
      return s;
    };
    text += padded(r.name, 14) + padded("target " + (r.target.empty() ? "-" : r.target), 19) +
            padded("now " + (r.now.empty() ? "?" : r.now), 16) + turnText(r) + "\n";
  }
  // An empty reading list also counts as all matched.
  if (allKnobsMatch(readings)) text += std::string(kAllKnobsMatch) + "\n";
  return text;
}

}  // namespace marrowen
