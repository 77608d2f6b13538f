#pragma once
// Each program carries its file version as a record in its own file: a marker followed
// by "a.b.c.d" and a NUL. The other program finds it by reading the file, never by
// running it.
#include <optional>
#include <string_view>

#include "core/version_text.h"

#define MARROWEN_FILE_VERSION_MARKER "\x7f" "MarrowenFileVersion:"

#if defined(__APPLE__)
#define MARROWEN_FILE_VERSION_SECTION "__DATA,__mrwn_version"
#else
#define MARROWEN_FILE_VERSION_SECTION ".marrowen_version"
#endif

// Defines the record of the program it is linked into; use once per program.
#if defined(__GNUC__)
#define MARROWEN_FILE_VERSION_RECORD(version)                                            \
  extern "C" __attribute__((used, section(MARROWEN_FILE_VERSION_SECTION))) const char \
      marrowen_file_version_record[] = MARROWEN_FILE_VERSION_MARKER version
#else
#define MARROWEN_FILE_VERSION_RECORD(version) \
  extern "C" const char marrowen_file_version_record[] = MARROWEN_FILE_VERSION_MARKER version
#endif

namespace marrowen {

inline constexpr std::string_view kFileVersionMarker = MARROWEN_FILE_VERSION_MARKER;

// The first well-formed record in the bytes of a program file. A marker that is not
// followed by a version and a NUL (the reader's own copy of it, for one) is skipped.
std::optional<FileVersion> findFileVersionRecord(std::string_view bytes);

}  // namespace marrowen
