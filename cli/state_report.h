#pragma once
// The pedal's state as the terminal program prints it: a table for people, JSON for
// scripts. Values are shown in the units `set` takes (levels 0..1023, pitch steps,
// on/off), with the exact 32-bit value beside them.
#include <string>

#include "cli/pedal_reading.h"

namespace marrowen::cli {

// What a parameter's value reads as, or empty when the value has no such reading (then
// only its hex form tells it).
std::string shownValue(ParameterIndex parameter, std::uint32_t value);

std::string stateTable(const Readout& readout);
std::string stateJson(const Readout& readout);

}  // namespace marrowen::cli
