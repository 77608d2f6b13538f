/*
 * Checks a state reply's length, firmware, algorithm, footswitch code and tuning index in that
 * order. It returns the first broken rule as a short phrase, which senselessReplyMessage wraps in
 * the user's message. decodeDeviceState runs these checks before it decodes any section.
 */
#include "core/state_rules.h"

#include <algorithm>

#include "core/hex_text.h"
#include "core/panel_rules.h"
#include "core/state_readout.h"

namespace marrowen {

namespace {
template <std::size_t N>
bool OneOf(std::optional<int> number, const std::array<int, N>& known) {
  // A version that did not read as a number is never one of the known ones.
  return number && std::find(known.begin(), known.end(), *number) != known.end();
}
}  // namespace

std::optional<std::string> stateReplyFault(std::span<const std::uint8_t> reply) {
  if (reply.size() != kStateReplyLength)
    return "it held " + std::to_string(reply.size()) + " entries instead of " + std::to_string(kStateReplyLength);
  const std::string firmware = hexField(reply[0], 2);
  // Byte 0x06 shows as "06" and reads as 6, which is known; byte 0x0A shows as "0A", gives none
  // and is refused.
  if (!OneOf(versionNumber(firmware), kKnownFirmwares)) return "firmware " + firmware + " is not a known firmware";
  const std::string algorithm = hexField(reply[1], 2) + hexField(reply[2], 2);
  if (!OneOf(versionNumber(algorithm), kCarriedAlgorithms))
    return "algorithm " + algorithm + " is not the algorithm of a carried effect";
  const std::uint8_t footswitch = reply[kFootswitchModeOffset];
  if (footswitch > kHighestFootswitchCode)
    return "footswitch code " + std::to_string(footswitch) + " is not one of 0 to " +
           std::to_string(kHighestFootswitchCode);
  const std::uint8_t tuning = reply[kTuningOffset];
  if (tuning >= kTuningItems.size())
    return "tuning " + std::to_string(tuning) + " is not one of 0 to " + std::to_string(kTuningItems.size() - 1);
  return std::nullopt;
}

std::string senselessReplyMessage(const std::string& why) {
  return "The pedal's reply did not make sense (" + why + "). Nothing was changed; please try Request again.";
}

}  // namespace marrowen
