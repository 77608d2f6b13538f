#pragma once
// The filter section of `coeff` as a table to read: a line naming the note and the
// settings, then one row per coefficient with its index, name, fixed-point word in hex
// and as a signed number, and the value it stands for.
#include <string>

#include "core/filter_coefficients.h"

namespace marrowen::cli {

// `section` must be one without an error.
std::string coefficientTable(const FixedPointSection& section);

}  // namespace marrowen::cli
