#pragma once
// The effect list and the rule from an effect's name to its algorithm image's name.
#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

// Spaces and hyphens become "_", "+" becomes "plus", a capital "X" becomes "mult".
std::string algorithmResourceName(std::string_view effectName);

// Lines of a text whose lines end with CR, LF or CR LF.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace marrowen
