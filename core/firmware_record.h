#pragma once
// Reading the firmware-number record back: which firmware the flash says it holds.
#include <cstdint>
#include <optional>
#include <span>

namespace marrowen {

// The number an eight-byte record holds (seven zero bytes, then the number); none for an
// erased record, a half-written one or anything else that is not a record.
std::optional<std::uint8_t> firmwareNumberInRecord(std::span<const std::uint8_t> record);

}  // namespace marrowen
