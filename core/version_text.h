#pragma once
// Program file versions and the version texts compared with the server's.
#include <cstdint>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The parts of a version text: decimal numbers joined by single points ("1.10" -> 1, 10);
// nothing for any other text (empty, a blank, a sign, a line end, an empty part, a part
// beyond 32-bit range).
std::optional<std::vector<std::int32_t>> versionParts(std::string_view text);

// "'%s' is not a valid integer value" for a text that is not a version.
std::string versionErrorText(std::string_view text);

// Two version texts compared part by part as numbers: 1.10 > 1.9, 2.0 > 1.10, 0.16 < 1.5;
// missing parts count as 0, so 1.5 == 1.5.0.0. When either is not a version, `order` is
// empty and `error` names the first such text.
struct VersionComparison {
  std::optional<std::strong_ordering> order;
  std::string error;
  bool newer() const { return order && *order == std::strong_ordering::greater; }
};
VersionComparison compareVersions(std::string_view a, std::string_view b);

}  // namespace marrowen
