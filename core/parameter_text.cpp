/*
 * Turns a parameter's wire value into display text according to its kind: switch on or off, step
 * count, harmonic pitch item, or 10-bit level. Any value none of these accepts is shown raw as
 * "0x" and eight hex digits. presetGlance joins Dry, Sub Mix, -1 Oct, -2 Oct and Wave into one
 * summary line.
 */
#include "core/parameter_text.h"

#include "core/hex_text.h"

namespace marrowen {

namespace {

// Example: 0x1234 is shown as "0x00001234".
std::string raw(std::uint32_t value) { return "0x" + hexField(value, 8); }

std::string onOff(std::uint32_t value, std::uint32_t on, std::uint32_t off) {
  if (value == on) return "on";
  if (value == off) return "off";
  return raw(value);
}

std::string steps(std::uint32_t value, std::uint32_t fullScale) {
  // Steps from 0 up to the full scale are shown as numbers, so Low Pass 30 is shown raw.
  return value <= fullScale ? std::to_string(value) : raw(value);
}

}  // namespace

std::string parameterValueText(ParameterIndex parameter, std::uint32_t value) {
  switch (parameter) {
    case ParameterIndex::Wave: return onOff(value, kWaveOnValue, kWaveOffValue);
    case ParameterIndex::Split:
    case ParameterIndex::DominantNoteCut:
    case ParameterIndex::HighNotesCut: return onOff(value, 1, 0);
    case ParameterIndex::LowPass: return steps(value, kLowPassFullScale);
    case ParameterIndex::HighPass: return steps(value, kHighPassFullScale);
    case ParameterIndex::Range: return steps(value, kRangeFullScale);
    case ParameterIndex::HarmonicPitch:
      // Example: 0x00400000 is shown as "0".
      for (int i = 0; i < kPitchStepCount; ++i)
        if (kHarmonicPitchTable[std::size_t(i)] == value) return std::string(kHarmonicPitchItems[std::size_t(i)]);
      return raw(value);
    default: {
      // Levels: whole 10-bit levels read as the level, anything else as its digits.
      const std::uint32_t level = value >> kLevelShift;
      // The low 13 bits must be zero. Example: 0x00400000 is level 512, shown as "512", while
      // 0x00800000 shifts to 1024, which is above 1023, so it is shown raw.
      if ((value & ((1u << kLevelShift) - 1)) == 0 && level <= std::uint32_t(kMaxLevel)) return std::to_string(level);
      return raw(value);
    }
  }
}

std::string presetGlance(const ParameterValues& values) {
  std::string text;
  for (ParameterIndex p : {ParameterIndex::Dry, ParameterIndex::SubMix, ParameterIndex::Minus1Oct,
                           ParameterIndex::Minus2Oct, ParameterIndex::Wave}) {
    // Entries are joined with ", ", as in "Dry 512, Sub Mix 0, -1 Oct 0, -2 Oct 0, Wave on".
    if (!text.empty()) text += ", ";
    text += std::string(kParameterBlockOrder[std::size_t(p)]) + " " + parameterValueText(p, values[std::size_t(p)]);
  }
  return text;
}

}  // namespace marrowen
