#pragma once
// The EEPROM as `eeprom read` prints it: rows of 16 addresses, aligned on multiples of 16,
// each with its address, its bytes and their text, as hexdump -C lays them out.
#include <cstdint>
#include <span>
#include <string>

namespace marrowen::cli {

// A column header, then one row per 16 addresses from `start` on; addresses outside the
// bytes stay blank. Bytes outside 0x20..0x7E show as dots in the text.
std::string hexDump(std::uint16_t start, std::span<const std::uint8_t> bytes);

}  // namespace marrowen::cli
