#pragma once
// What a pedal can put in its state reply. A reply that breaks one of these rules is line
// noise, two replies run together or a pedal this program does not know: it is not used,
// and nothing is set or written back from it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace marrowen {

// Firmware numbers of the firmware images the program carries.
inline constexpr std::array<int, 2> kKnownFirmwares = {5, 6};
// Algorithm versions of the carried effects (the number that ends each effect's name).
inline constexpr std::array<int, 1> kCarriedAlgorithms = {8};
// Footswitch behaviour codes run from 0 to this.
inline constexpr std::uint8_t kHighestFootswitchCode = 3;

// Why a state reply of exactly kStateReplyLength entries, or of more, is not one a pedal
// sends (a short phrase for the user's message); none when it is.
std::optional<std::string> stateReplyFault(std::span<const std::uint8_t> reply);

// The user's message for a reply refused for `why`.
std::string senselessReplyMessage(const std::string& why);

}  // namespace marrowen
