#pragma once
// Hexadecimal text, the form in which every message to the pedal is composed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

// Value of one hex digit of either case, or -1.
int hexDigitValue(char c);

// Converts text two characters at a time into `out` (at most maxBytes bytes), stopping at
// the first pair that holds a character other than 0-9, A-F, a-f. Returns the number of
// bytes converted; bytes of `out` past that count are left as they were.
std::size_t hexPairsToBytes(std::string_view text, std::uint8_t* out, std::size_t maxBytes);

// Whole-text conversion: length / 2 bytes (rounded down), each from two digits of either
// case. Empty result when any of the used digits is not hexadecimal.
std::optional<std::vector<std::uint8_t>> hexTextToBytes(std::string_view text);

// Upper-case hex text of bytes, two digits per byte.
std::string bytesToHex(const std::uint8_t* data, std::size_t count);
inline std::string bytesToHex(const std::vector<std::uint8_t>& bytes) {
  return bytesToHex(bytes.data(), bytes.size());
}

// `value` as exactly `digits` upper-case hex digits (low digits kept when it is wider).
std::string hexField(std::uint64_t value, int digits);

}  // namespace marrowen
