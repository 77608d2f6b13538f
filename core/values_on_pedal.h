#pragma once
// Which of the panel's values the pedal holds. A preset loaded while no pedal listens,
// or values the panel cannot send (the pedal's own knobs and switches), are not on the
// pedal until they are sent or a Request replaces them; the player sees which.
#include <string>
#include <vector>

#include "core/pedal_settings.h"

namespace marrowen {

// After a preset was put on the model (values were `before`): every value that changed
// and is not among the writes that reached the pedal is marked.
void markLoadedValues(PedalSettings& settings, const ParameterValues& before,
                      const std::vector<ParameterWrite>& reached);

// A live write reached the pedal (or did not).
void noteWrite(PedalSettings& settings, const ParameterWrite& write, bool reached);

bool anyNotOnPedal(const PedalSettings& settings);

// The writes that put the marked values on the pedal: the parameters the panel sends
// live (not the pedal's own knobs and switches), exactly as the model holds them. None
// before the addresses are known.
std::vector<ParameterWrite> writesOfValuesNotOnPedal(const PedalSettings& settings);

// "Not on the pedal: Dry, Sub Mix." or empty when all are.
std::string notOnPedalText(const PedalSettings& settings);

}  // namespace marrowen
