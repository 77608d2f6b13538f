#pragma once
// The tuning filter data the editor carries, and the message that uploads it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/pedal_messages.h"

namespace marrowen {

inline constexpr std::size_t kTuningFilterCount = 32;
inline constexpr std::size_t kTuningFilterBytes = 20;  // five 32-bit coefficients
inline constexpr std::size_t kTuningDataBytes = kTuningFilterCount * kTuningFilterBytes;

// 32 peaking sections at 48 kHz, entry 0 first: b0, b1, b2, -a1, -a2 over a0 as signed
// 32-bit big-endian numbers with 23 fractional bits. Entries 0..17 sit on the notes D2..G3
// (-6 dB, Q 11), entries 18..31 on C3..C#4 (-20 dB, Q 12).
extern const std::array<std::uint8_t, kTuningDataBytes> TuningFilterTable;

inline constexpr std::string_view kAskUploadTuningData = "Upload Tuning Data?";

// The table as 1,280 upper-case hex digits.
std::string buildTuningData();
// Logged before the question, so also when the user declines.
std::string tuningDataLogLine(std::string_view tuningData);
// 0E + the tuning data (641 bytes), with its "num_of_bytes: " line.
PedalMessage buildTuningDataMessage();

}  // namespace marrowen
