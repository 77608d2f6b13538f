/*
 * Builds one row per parameter from two value sets, then lays the rows out as column-aligned text.
 * comparisonText only reads the rows and counts their differs flags; it does not compare values
 * again.
 */
#include "core/settings_compare.h"

#include <algorithm>

namespace marrowen {

std::vector<ParameterComparison> compareValues(const ParameterValues& left, const ParameterValues& right) {
  std::vector<ParameterComparison> rows;
  for (int i = 0; i < kParameterCount; ++i) {
    const auto p = static_cast<ParameterIndex>(i);
    const std::size_t at = std::size_t(i);
    rows.push_back({p, std::string(kParameterBlockOrder[at]), parameterValueText(p, left[at]),
                    parameterValueText(p, right[at]), left[at] != right[at]});
  }
  return rows;
}

std::string comparisonText(const std::vector<ParameterComparison>& rows, const std::string& leftName,
                           const std::string& rightName) {
  // The name column starts at 9, the width of "PARAMETER", so the heading fits too. The right
  // column needs no width because nothing follows it.
  std::size_t nameWidth = 9, leftWidth = leftName.size();
  for (const ParameterComparison& row : rows) {
    nameWidth = std::max(nameWidth, row.name.size());
    leftWidth = std::max(leftWidth, row.left.size());
  }
  auto line = [&](std::string mark, std::string name, std::string left, const std::string& right) {
    // Each width is at least as long as every text in its column, so resize only pads, always
    // leaving at least two spaces.
    name.resize(nameWidth + 2, ' ');
    left.resize(leftWidth + 2, ' ');
    return mark + name + left + right + "\n";
  };
  std::string text = line("  ", "PARAMETER", leftName, rightName);
  int differences = 0;
  for (const ParameterComparison& row : rows) {
    differences += row.differs ? 1 : 0;
    text += line(row.differs ? "* " : "  ", row.name, row.left, row.right);
  }
  if (differences == 0) return text + "No differences\n";
  // One difference reads "1 difference"; more read "3 differences".
  return text + std::to_string(differences) + (differences == 1 ? " difference\n" : " differences\n");
}

}  // namespace marrowen
