/*
 * Reads dotted decimal version texts. parseFileVersion wants exactly four parts, each up to 65535;
 * versionParts takes any number of parts up to the largest int32; compareVersions orders two texts
 * part by part. All of them rest on ParseDigits, which accepts only ASCII digits, so signs, spaces
 * and empty parts are refused.
 */
#include "core/version_text.h"

#include <algorithm>
#include <limits>

namespace marrowen {

namespace {
std::optional<std::uint32_t> ParseDigits(std::string_view text, std::uint32_t max) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check runs after each digit, so the value never passes max and the 64-bit arithmetic
    // cannot overflow, however long the text is.
    if (value > max) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}
}  // namespace

std::optional<FileVersion> parseFileVersion(std::string_view text) {
  std::uint16_t parts[4];
  for (int i = 0; i < 4; ++i) {
    const auto dot = text.find('.');
    const bool last = i == 3;
    // The first three parts must end in a dot and the fourth must not: "1.2.3" fails at its third
    // part, and "1.2.3.4.5" at its fourth.
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto part = ParseDigits(text.substr(0, dot), 65535);
    if (!part) return std::nullopt;
    parts[i] = static_cast<std::uint16_t>(*part);
    if (!last) text.remove_prefix(dot + 1);
  }
  return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::string majorMinorText(const FileVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

std::optional<std::int32_t> parseDecimalInt(std::string_view text) {
  const auto v = ParseDigits(text, std::numeric_limits<std::int32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::string withoutDots(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '.') out += c;
  return out;
}

std::optional<std::vector<std::int32_t>> versionParts(std::string_view text) {
  std::vector<std::int32_t> parts;
  while (true) {
    const auto dot = text.find('.');
    // substr with npos takes the rest of the text, so the last part needs no dot. An empty part,
    // as in "1..2" or after a trailing dot, fails.
    const auto part = parseDecimalInt(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

std::string versionErrorText(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

VersionComparison compareVersions(std::string_view a, std::string_view b) {
  VersionComparison out;
  const auto pa = versionParts(a);
  const auto pb = versionParts(b);
  if (!pa || !pb) {
    // The message names a, or b when only b fails to read.
    out.error = versionErrorText(!pa ? a : b);
    return out;
  }
  const std::size_t n = std::max(pa->size(), pb->size());
  for (std::size_t i = 0; i < n; ++i) {
    // Missing parts count as 0, so "1.2" equals "1.2.0" and is less than "1.2.1".
    const std::int32_t x = i < pa->size() ? (*pa)[i] : 0;
    const std::int32_t y = i < pb->size() ? (*pb)[i] : 0;
    if (x != y) {
      out.order = x <=> y;
      return out;
    }
  }
  out.order = std::strong_ordering::equal;
  return out;
}

}  // namespace marrowen
