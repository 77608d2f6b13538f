#pragma once
// Program file versions and the major.minor version texts compared with the server's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marrowen {

struct FileVersion {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// What a program without a readable version record counts as.
inline constexpr FileVersion kUnreadableFileVersion{65535, 65535, 65535, 65535};

// "a.b.c.d", each part 0..65535 in decimal digits.
std::optional<FileVersion> parseFileVersion(std::string_view text);

// "major.minor" ("1.5" for 1.5.0.0).
std::string majorMinorText(const FileVersion& v);

// Decimal digits only, as a 32-bit integer; empty when not such a number.
std::optional<std::int32_t> parseDecimalInt(std::string_view text);

std::string withoutDots(std::string_view text);

// The number of a version text: every "." removed, read as a decimal integer
// (1.5 -> 15, 1.10 -> 110, 2.0 -> 20).
struct VersionNumber {
  std::optional<std::int32_t> value;
  std::string digits;  // the text that was converted
  // "'%s' is not a valid integer value" for the converted text.
  std::string errorText() const;
};
VersionNumber versionNumberOf(std::string_view versionText);

}  // namespace marrowen
