#include "core/panel_rules.h"

#include "core/hex_text.h"

namespace marrowen {

std::optional<std::int8_t> pitchVariationOfItem(std::string_view item_text) {
  for (std::size_t i = 0; i < kPitchVariationItems.size(); ++i)
    if (kPitchVariationItems[i] == item_text)
      return static_cast<std::int8_t>(static_cast<int>(i) - kInitialPitchVariationItem);
  return std::nullopt;
}

std::string semitonesVariationLogLine(std::int8_t pitch_variation) {
  return "Semitones variation: " + hexField(static_cast<std::uint8_t>(pitch_variation), 2);
}

NoteCutChange noteCutCheckChange(bool checked, std::uint8_t selected_tuning) {
  if (checked && selected_tuning == kNoTuningSelected) return {true, true, 0};
  return {false, false, checked ? 1u : 0u};
}

bool noteCutAssignNeedsTuning(int item, std::uint8_t selected_tuning, bool readout_in_progress) {
  return !readout_in_progress && selected_tuning == kNoTuningSelected && (item == 1 || item == 2);
}

}  // namespace marrowen
