// Version texts from the server and version records in program files.
#include <string>

#include "core/file_version_record.h"
#include "core/version_text.h"
#include "fuzz_input.h"

using namespace marrowen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto v = parseFileVersion(text)) {
    const std::string majorMinor = majorMinorText(*v);
    fuzz::Expect(!majorMinor.empty(), "empty major.minor text");
  }
  const VersionNumber number = versionNumberOf(text);
  if (!number.value) fuzz::Expect(!number.errorText().empty(), "no number and no message");
  fuzz::Expect(withoutDots(text).find('.') == std::string::npos, "a dot survived");
  if (const auto n = parseDecimalInt(text)) {
    fuzz::Expect(parseDecimalInt(std::to_string(*n)) == n, "decimal round trip differs");
  }

  // A record anywhere in a program file, and one written right after the marker.
  findFileVersionRecord(text);
  std::string file = "\x7f" "ELF";
  file += kFileVersionMarker;
  file.append(text);
  findFileVersionRecord(file);
  return 0;
}
