#pragma once
// Two sets of the fifteen values side by side, parameter by parameter.
#include <string>
#include <vector>

#include "core/parameter_text.h"

namespace marrowen {

struct ParameterComparison {
  ParameterIndex parameter = ParameterIndex::Dry;
  std::string name;
  std::string left, right;  // as parameterValueText reads them
  bool differs = false;     // the wire values differ (even where the texts agree)
};

// All fifteen, in the order of the parameter block.
std::vector<ParameterComparison> compareValues(const ParameterValues& left, const ParameterValues& right);

// The comparison as text: a heading with the two names, one line per parameter with
// "*" before a difference, and a closing count ("3 differences", "No differences").
std::string comparisonText(const std::vector<ParameterComparison>& rows, const std::string& leftName,
                           const std::string& rightName);

}  // namespace marrowen
