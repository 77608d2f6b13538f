#include "core/version_text.h"

#include <limits>

namespace marrowen {

namespace {
std::optional<std::uint32_t> ParseDigits(std::string_view text, std::uint32_t max) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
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

std::string VersionNumber::errorText() const {
  return "'" + digits + "' is not a valid integer value";
}

VersionNumber versionNumberOf(std::string_view versionText) {
  VersionNumber n;
  n.digits = withoutDots(versionText);
  n.value = parseDecimalInt(n.digits);
  return n;
}

}  // namespace marrowen
