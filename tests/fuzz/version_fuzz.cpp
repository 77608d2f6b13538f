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
  // Two texts from the input: the comparison is antisymmetric, and a refusal names a text.
  fuzz::FuzzInput in(data, size);
  const std::string_view a = in.take(in.byte() % 24);
  const std::string_view b = in.rest();
  const VersionComparison ab = compareVersions(a, b);
  const VersionComparison ba = compareVersions(b, a);
  fuzz::Expect(ab.order.has_value() == ba.order.has_value(), "one way compares, the other not");
  if (ab.order) fuzz::Expect(*ab.order == 0 <=> *ba.order, "comparison is not antisymmetric");
  if (!ab.order) fuzz::Expect(!ab.error.empty(), "no order and no message");
  fuzz::Expect(compareVersions(a, a).order.has_value() == versionParts(a).has_value(), "a version unequal to itself");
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
