#pragma once
// Peaking (boost or cut) biquad sections centred on a note, in the pedal's 32-bit fixed
// point (23 fractional bits), written as a constant table of 20 two-digit hex strings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

inline constexpr double kFilterSampleRate = 48000.0;
inline constexpr int kFilterNoteCount = 48;
inline constexpr int kFilterReferenceIndex = 12;  // A2 in the note list
inline constexpr double kFilterReferenceFrequency = 110.0;

// The note list of the generator, A1 to G#5 in rising semitones.
extern const std::array<std::string_view, kFilterNoteCount> kFilterNoteNames;

// The generator's settings as the console keeps them while the editor runs.
struct FilterGeneratorSettings {
  double q = 11.0;
  double boost = -6.0;             // dB; negative values cut
  double semitoneOffset = -12.0;   // selected note index - reference index
};

// 110 Hz x 2^(offset / 12).
double noteFrequency(double semitoneOffset);

// b0, b1, b2 and the negated feedback coefficients a1, a2, all divided by a0.
struct PeakingCoefficients {
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// False (and `out` untouched) when the settings give no usable section: Q of 0 or any
// result that is not finite.
bool computePeakingCoefficients(double f0, double q, double boost, PeakingCoefficients& out);

// coefficient x 2^23 rounded half to even, low 32 bits. `fits` tells whether the
// rounded value lies in the signed 32-bit range.
std::uint32_t coefficientToFixed(double coefficient, bool* fits = nullptr);

// Shortest general form of a number with the given decimal separator ("11", "1.41").
std::string formatGeneralNumber(double value, std::string_view decimalSeparator);

// One section's coefficients as the pedal takes them, in the order b0, b1, b2, a1, a2.
struct FixedPointCoefficient {
  std::string_view name;  // "b0" ...
  double value = 0;
  std::uint32_t fixed = 0;  // coefficientToFixed(value)
  bool fits = true;
};
struct FixedPointSection {
  std::string error;  // empty on success; otherwise nothing else is set
  std::string_view noteName;
  double frequency = 0, q = 0, boost = 0;
  std::array<FixedPointCoefficient, 5> coefficients{};
};
FixedPointSection fixedPointSection(std::string_view noteName, double f0, double q, double boost);
// The section of the note the settings' offset selects.
FixedPointSection fixedPointSection(const FilterGeneratorSettings& settings);

struct CoefficientTable {
  std::string error;               // empty on success; otherwise nothing else is set
  std::vector<std::string> lines;  // header, b0, b1, b2, a1, a2 lines, then any warnings
};

// The log lines for one note. Numbers in the header use decimalSeparator.
CoefficientTable generateCoefficients(std::string_view noteName, double f0, double q,
                                      double boost, std::string_view decimalSeparator = ".");

// "Calc Coeff." with the console's settings; the note is the one the offset selects.
CoefficientTable generateCoefficients(const FilterGeneratorSettings& settings,
                                      std::string_view decimalSeparator = ".");

}  // namespace marrowen
