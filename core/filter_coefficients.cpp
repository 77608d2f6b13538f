/*
 * Turns a note, Q and boost into the five peaking-biquad coefficients at 48 kHz, then into 32-bit
 * fixed point with 23 fractional bits, and prints them as a table. generateCoefficients runs
 * fixedPointSection, which computes and converts, then tableOf, which formats. An error set at any
 * stage passes through as the only result. The settings overload first maps the semitone offset to
 * a note name and frequency.
 */
#include "core/filter_coefficients.h"

#include <charconv>
#include <cmath>

#include "core/hex_text.h"

namespace marrowen {

const std::array<std::string_view, kFilterNoteCount> kFilterNoteNames = {
    "A1",  "A#1", "B1",  "C2",  "C#2", "D2",  "D#2", "E2",  "F2",  "F#2", "G2",  "G#2",
    "A2",  "A#2", "B2",  "C3",  "C#3", "D3",  "D#3", "E3",  "F3",  "F#3", "G3",  "G#3",
    "A3",  "A#3", "B3",  "C4",  "C#4", "D4",  "D#4", "E4",  "F4",  "F#4", "G4",  "G#4",
    "A4",  "A#4", "B4",  "C5",  "C#5", "D5",  "D#5", "E5",  "F5",  "F#5", "G5",  "G#5"};

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
constexpr long double kTwoTo32 = 4294967296.0L;

}  // namespace

// Offset -12 gives 110 x 2^-1 = 55 Hz, the A1 at the list's start; offset 0 gives 110 Hz, A2.
double noteFrequency(double semitoneOffset) {
  return static_cast<double>(static_cast<long double>(kFilterReferenceFrequency) *
                             std::pow(2.0L, static_cast<long double>(semitoneOffset) / 12.0L));
}

bool computePeakingCoefficients(double f0, double q, double boost, PeakingCoefficients& out) {
  // A Q of 0 would divide by zero in alpha.
  if (q == 0.0 || !std::isfinite(q) || !std::isfinite(boost) || !std::isfinite(f0)) return false;
  // Amplitude from decibels via boost / 40: -6 dB gives about 0.501.
  const long double a = std::pow(10.0L, static_cast<long double>(boost) / 40.0L);
  const long double w0 = kTwoPi * f0 / static_cast<long double>(kFilterSampleRate);
  const long double s = std::sin(w0);
  const long double c = std::cos(w0);
  const long double alpha = s / (2.0L * q);
  const long double a0 = 1.0L + alpha / a;
  const long double k = 1.0L / a0;
  PeakingCoefficients r;
  r.b0 = static_cast<double>((1.0L + alpha * a) * k);
  r.b1 = static_cast<double>(-2.0L * c * k);
  r.b2 = static_cast<double>((1.0L - alpha * a) * k);
  // a1 and a2 carry the opposite sign of the usual denominator terms, and all five are normalised
  // by a0.
  r.a1 = static_cast<double>(2.0L * c / a0);
  r.a2 = static_cast<double>(-(1.0L - alpha / a) / a0);
  for (double v : {r.b0, r.b1, r.b2, r.a1, r.a2}) {
    if (!std::isfinite(v)) return false;
  }
  out = r;
  return true;
}

std::uint32_t coefficientToFixed(double coefficient, bool* fits) {
  // Rounds with the default mode: to nearest, halves to even.
  const long double v = std::nearbyint(static_cast<long double>(coefficient) * 8388608.0L);
  // fits is set before the wrap; the returned low bits are the same either way.
  if (fits) *fits = v >= -2147483648.0L && v <= 2147483647.0L;
  long double low = std::fmod(v, kTwoTo32);
  // Negative values map to two's complement: -1.0 gives -8388608, which plus 2^32 is 0xFF800000;
  // 1.0 gives 0x00800000.
  if (low < 0) low += kTwoTo32;
  return static_cast<std::uint32_t>(low);
}

std::string formatGeneralNumber(double value, std::string_view decimalSeparator) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  // A failed conversion yields empty text.
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string();
  std::string out;
  for (char ch : text) {
    // With "," as the separator, 1.41 becomes "1,41".
    if (ch == '.') out += decimalSeparator;
    else out += ch;
  }
  return out;
}

FixedPointSection fixedPointSection(std::string_view noteName, double f0, double q, double boost) {
  FixedPointSection section;
  // Checked here for its own message, though computePeakingCoefficients would refuse it too.
  if (q == 0.0) {
    section.error = "Q must not be 0.";
    return section;
  }
  PeakingCoefficients c;
  if (!computePeakingCoefficients(f0, q, boost, c)) {
    section.error = "These settings give no usable filter coefficients.";
    return section;
  }
  // noteName stays a view, so the text it points to must outlive the section.
  section.noteName = noteName;
  section.frequency = f0;
  section.q = q;
  section.boost = boost;
  const std::array<std::pair<std::string_view, double>, 5> values = {
      {{"b0", c.b0}, {"b1", c.b1}, {"b2", c.b2}, {"a1", c.a1}, {"a2", c.a2}}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    FixedPointCoefficient& out = section.coefficients[i];
    out.name = values[i].first;
    out.value = values[i].second;
    out.fixed = coefficientToFixed(out.value, &out.fits);
  }
  return section;
}

FixedPointSection fixedPointSection(const FilterGeneratorSettings& settings) {
  const double index = settings.semitoneOffset + kFilterReferenceIndex;
  // The index must be a whole number in 0..47: offset -12 gives 0 ("A1"), while offset 2.5 gives
  // 14.5 and is refused; NaN fails the range test.
  if (!(index >= 0 && index < kFilterNoteCount) || index != std::floor(index)) {
    FixedPointSection section;
    section.error = "No note is selected.";
    return section;
  }
  return fixedPointSection(kFilterNoteNames[static_cast<std::size_t>(index)], noteFrequency(settings.semitoneOffset),
                           settings.q, settings.boost);
}

namespace {

CoefficientTable tableOf(const FixedPointSection& section, std::string_view decimalSeparator) {
  CoefficientTable table;
  if (!section.error.empty()) {
    table.error = section.error;
    return table;
  }
  const double boost = section.boost;
  std::string header(section.noteName);
  // A boost of -6 and Q of 11 for A1 give "A1_6db_cut_Q11 : array[0..19] of string ="; a boost of
  // 0 reads as "boost".
  header += "_" + formatGeneralNumber(std::fabs(boost), decimalSeparator) + "db_";
  header += boost < 0 ? "cut" : "boost";
  header += "_Q" + formatGeneralNumber(section.q, decimalSeparator) + " : array[0..19] of string =";
  table.lines.push_back(header);

  std::vector<std::string> warnings;
  const auto& values = section.coefficients;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string hex = hexField(values[i].fixed, 8);
    // Each 8-digit hex field becomes four quoted pairs, so five lines make the 20 strings; the
    // first line opens with "(" and the last closes with ");".
    std::string line = i == 0 ? "(" : "";
    for (int pair = 0; pair < 4; ++pair) {
      if (pair > 0) line += ", ";
      // Appended piece by piece: "'" + std::string&& trips GCC 12's -Wrestrict.
      line += '\'';
      line.append(hex, static_cast<std::size_t>(2 * pair), 2);
      line += '\'';
    }
    line += i + 1 < values.size() ? ", " : ");";
    table.lines.push_back(line);
    if (!values[i].fits) {
      warnings.push_back("Warning: " + std::string(values[i].name) +
                         " does not fit 32 bits; only its low 32 bits are shown.");
    }
  }
  // Warnings follow all five lines so the table lines stay together.
  table.lines.insert(table.lines.end(), warnings.begin(), warnings.end());
  return table;
}

}  // namespace

CoefficientTable generateCoefficients(std::string_view noteName, double f0, double q,
                                      double boost, std::string_view decimalSeparator) {
  return tableOf(fixedPointSection(noteName, f0, q, boost), decimalSeparator);
}

CoefficientTable generateCoefficients(const FilterGeneratorSettings& settings,
                                      std::string_view decimalSeparator) {
  return tableOf(fixedPointSection(settings), decimalSeparator);
}

}  // namespace marrowen
