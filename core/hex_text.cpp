/*
 * Converts between bytes and hexadecimal text in both directions. Parsing runs through
 * hexPairsToBytes, which reads digit pairs and stops at the first bad one; hexTextToBytes builds
 * on it and keeps a result only when every pair was read. bytesToHex and hexField write upper-case
 * digits from their own digit tables.
 */
#include "core/hex_text.h"

namespace marrowen {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::size_t hexPairsToBytes(std::string_view text, std::uint8_t* out, std::size_t maxBytes) {
  std::size_t n = 0;
  // A pair is read only when both of its characters exist, so a trailing odd character is ignored:
  // "ABC" gives one byte, 0xAB.
  for (; n < maxBytes && 2 * n + 1 < text.size(); ++n) {
    int high = hexDigitValue(text[2 * n]);
    int low = hexDigitValue(text[2 * n + 1]);
    if (high < 0 || low < 0) break;
    out[n] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return n;
}

std::optional<std::vector<std::uint8_t>> hexTextToBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 2);
  // A stop before the end leaves fewer bytes than the vector holds, so the whole text is refused.
  // Empty text gives an empty vector, not none.
  if (hexPairsToBytes(text, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

std::string bytesToHex(const std::uint8_t* data, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 0xF];
  }
  return text;
}

std::string hexField(std::uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  // Digits are filled from the right while value shifts down four bits at a time, so any higher
  // digits are dropped: hexField(0x1A, 4) is "001A", and hexField(0x12345, 4) is "2345".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace marrowen
