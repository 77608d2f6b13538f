#pragma once
// Preset files: the fifteen parameter values as lines of 8 hex digits.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace marrowen {

inline constexpr std::size_t kPresetValueCount = 15;
// Values in the order of the parameter block ("Dry" first, "High Notes Cut" last).
using PresetValues = std::array<std::uint32_t, kPresetValueCount>;

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Folder names below the Documents folder.
inline constexpr std::string_view kMakerFolderName = "TARVO";
inline constexpr std::string_view kProductFolderName = "Marrowen MK3";

// The fifteen values as 8 upper-case hex digits each, joined by single CRs.
std::string buildPresetText(const PresetValues& values);

// What a save writes: the UTF-8 byte order mark followed by the preset text (137 bytes).
std::string buildPresetFileBytes(const PresetValues& values);

// The text a load works on: a leading byte order mark dropped, the lines (split at CR,
// LF or CR LF; a final line end adds no line) each followed by CR LF.
std::string presetTextFromFileBytes(std::string_view bytes);

// Whether bytes can be a preset file: after an optional byte order mark, 1 to 15 lines of
// at most 8 characters (a final line end allowed), from which a load reads at least one
// byte. Anything else (empty, prose, a system file) is refused before a value changes.
bool isPresetFile(std::string_view bytes);

// Pairs 1-2, 3-4, 5-6, 7-8 of text in reverse order (missing pairs empty, a cut pair
// keeps its one character).
std::string swapHexByteOrder(std::string_view text);

// Reads loaded text into values: parameter i takes characters 10i..10i+7 (counted in
// characters, not bytes), byte-swapped, and reads its bytes from the least significant
// up to the first pair that is not two hex digits. Bytes not reached keep their value.
void applyPresetText(std::string_view text, PresetValues& values);

// The name a save writes to: ".txt" appended unless the name already ends in ".txt".
std::string presetFileName(std::string_view chosen);

// The one folder presets are saved to and opened from, below the Documents folder.
std::string presetFolder(std::string_view documents);
// The folder that earlier versions opened presets from: still offered, never created.
std::string otherPresetFolder(std::string_view documents);

}  // namespace marrowen
