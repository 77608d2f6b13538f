#include "core/firmware_record.h"

#include <algorithm>

namespace marrowen {

std::optional<std::uint8_t> firmwareNumberInRecord(std::span<const std::uint8_t> record) {
  if (record.size() != 8) return std::nullopt;
  if (!std::all_of(record.begin(), record.begin() + 7, [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  // Erased flash reads 0xFF; a record of number 0 was never written by the editor.
  const std::uint8_t number = record[7];
  if (number == 0 || number == 0xFF) return std::nullopt;
  return number;
}

}  // namespace marrowen
