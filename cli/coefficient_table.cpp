/*
 * Builds the text `coeff` prints: a heading with the note, its frequency to two decimals, Q and
 * gain, then one right-aligned row per coefficient of the section.
 */
#include "cli/coefficient_table.h"

#include <cmath>
#include <cstdio>

#include "core/hex_text.h"

namespace marrowen::cli {

namespace {

// Formats one number into a 64-byte buffer; snprintf cuts any output longer than 63 characters.
std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A positive gain gets an explicit plus sign and "(boost)", a negative one keeps its own minus and
// gets "(cut)", and exactly zero shows as "0 dB".
std::string gainText(double boost) {
  const std::string number = formatGeneralNumber(boost, ".");
  if (boost > 0) return "+" + number + " dB (boost)";
  if (boost < 0) return number + " dB (cut)";
  return "0 dB";
}

// Right-aligns text, e.g. "7" at width 5 becomes "    7"; longer text comes back whole, shifting
// its row rather than being cut.
std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string coefficientTable(const FixedPointSection& section) {
  std::string out = "Peaking section at " + std::string(section.noteName) + " (" +
                    formatted("%.2f", section.frequency) + " Hz), Q " + formatGeneralNumber(section.q, ".") +
                    ", gain " + gainText(section.boost) + "; 32-bit fixed point, 23 fractional bits\n";
  out += "INDEX  COEFF  HEX           DECIMAL         VALUE\n";
  for (std::size_t i = 0; i < section.coefficients.size(); ++i) {
    const FixedPointCoefficient& c = section.coefficients[i];
    // The word the pedal takes, read as the signed number it holds.
    const auto word = static_cast<std::int32_t>(c.fixed);
    std::string row = padLeft(std::to_string(i), 5) + "  " + std::string(c.name) + "     " + hexField(c.fixed, 8);
    row += padLeft(std::to_string(word), 14) + padLeft(formatted("%.8f", c.value), 14);
    out += row + "\n";
  }
  return out;
}

}  // namespace marrowen::cli
