/*
 * Scans a program file's bytes for the marker and reads the version text after it.
 */
#include "core/file_version_record.h"

namespace marrowen {

std::optional<FileVersion> findFileVersionRecord(std::string_view bytes) {
  // Longest version text: 4 x 5 digits and 3 dots.
  constexpr std::size_t kMaxVersion = 23;
  std::size_t at = 0;
  while ((at = bytes.find(kFileVersionMarker, at)) != std::string_view::npos) {
    at += kFileVersionMarker.size();
    const auto rest = bytes.substr(at, kMaxVersion + 1);
    const auto end = rest.find('\0');
    // Without a NUL within 24 bytes, the search goes on after this marker.
    if (end == std::string_view::npos) continue;
    if (auto v = parseFileVersion(rest.substr(0, end))) return v;
  }
  return std::nullopt;
}

}  // namespace marrowen
