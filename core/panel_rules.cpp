/*
 * Window-free rules behind the parameter panel: mapping pitch variation item text to semitones,
 * writing its log line, and deciding the tuning checks on the note cut controls.
 */
#include "core/panel_rules.h"

#include "core/hex_text.h"

namespace marrowen {

std::optional<std::int8_t> pitchVariationOfItem(std::string_view itemText) {
  for (std::size_t i = 0; i < kPitchVariationItems.size(); ++i)
    if (kPitchVariationItems[i] == itemText)
      return static_cast<std::int8_t>(static_cast<int>(i) - kInitialPitchVariationItem);
  return std::nullopt;
}

std::string semitonesVariationLogLine(std::int8_t pitchVariation) {
  return "Semitones variation: " + hexField(static_cast<std::uint8_t>(pitchVariation), 2);
}

NoteCutChange noteCutCheckChange(bool checked, std::uint8_t selectedTuning) {
  if (checked && selectedTuning == kNoTuningSelected) return {true, true, 0};
  // Ticking with a tuning selected writes 1; clearing the box writes 0.
  return {false, false, checked ? 1u : 0u};
}

bool noteCutAssignNeedsTuning(int item, std::uint8_t selectedTuning, bool readoutInProgress) {
  // A readout in progress bypasses the check, so values read back from the pedal are kept.
  return !readoutInProgress && selectedTuning == kNoTuningSelected && (item == 1 || item == 2);
}

}  // namespace marrowen
