#pragma once
// How a parameter's wire value reads for a player: a level 0..1023, a step count, a
// switch or box "on"/"off", a pitch step "+1". A value the control cannot show reads as
// its hex digits, so two different values never read alike.
#include <string>

#include "core/parameter_model.h"
#include "core/pedal_settings.h"

namespace marrowen {

std::string parameterValueText(ParameterIndex parameter, std::uint32_t value);

// The values that tell presets apart at a glance: the four mix levels and the wave switch.
std::string presetGlance(const ParameterValues& values);

}  // namespace marrowen
