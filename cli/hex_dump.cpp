/*
 * Lays out bytes in rows of 16 as hexdump -C does. Rows start at the multiple of 16 at or below
 * `start` and run to the last byte, and cells outside the bytes stay blank.
 */
#include "cli/hex_dump.h"

#include "core/hex_text.h"

namespace marrowen::cli {

namespace {
constexpr std::size_t kRow = 16;
}  // namespace

std::string hexDump(std::uint16_t start, std::span<const std::uint8_t> bytes) {
  std::string out = "ADDR ";
  for (std::size_t column = 0; column < kRow; ++column)
    out += (column == kRow / 2 ? "  " : " ") + hexField(column, 2);
  out += "  TEXT\n";
  // For example, start 0x25 with 3 bytes gives one row at 0x20: columns 0 to 4 are blank, 5 to 7
  // are filled and the rest are blank.
  const std::size_t first = start - start % kRow;
  const std::size_t end = start + bytes.size();
  for (std::size_t row = first; row < end; row += kRow) {
    std::string hex, text;
    for (std::size_t address = row; address < row + kRow; ++address) {
      // An extra space after the eighth column splits each row into two halves.
      hex += address - row == kRow / 2 ? "  " : " ";
      if (address < start || address >= end) {
        hex += "  ";
        text += ' ';
        continue;
      }
      const std::uint8_t byte = bytes[address - start];
      hex += hexField(byte, 2);
      text += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
    }
    out += hexField(row, 4) + " " + hex + "  |" + text + "|\n";
  }
  return out;
}

}  // namespace marrowen::cli
