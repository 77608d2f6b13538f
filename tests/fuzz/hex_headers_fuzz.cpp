// Hexadecimal text, the algorithm image header and program file headers.
#include <array>
#include <cctype>
#include <string>

#include "core/algorithm_catalogue.h"
#include "core/hex_text.h"
#include "core/parameter_model.h"
#include "core/program_header.h"
#include "fuzz_input.h"

using namespace marrowen;

// Feeds the same raw bytes as text to several parsers and checks only rules that must hold for any
// input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto bytes = hexTextToBytes(text);
  if (bytes) {
    // Each byte comes from two hex characters, so accepted text has exactly twice as many
    // characters as bytes.
    fuzz::Expect(bytes->size() == size / 2, "byte count is not half the text");
    const std::string hex = bytesToHex(*bytes);
    fuzz::Expect(hexTextToBytes(hex) == bytes, "hex round trip differs");
  }

  std::array<std::uint8_t, 16> out{};
  // 0xA5 marks untouched slots; any slot past the returned count must still hold it afterwards.
  out.fill(0xA5);
  const std::size_t n = hexPairsToBytes(text, out.data(), out.size());
  fuzz::Expect(n <= out.size() && n <= size / 2, "too many bytes converted");
  for (std::size_t i = n; i < out.size(); ++i) fuzz::Expect(out[i] == 0xA5, "byte past the count changed");
  // For text that fully parses, the pair reader must fill min(16, byte count): 5 bytes give 5, 40
  // give 16.
  if (bytes) fuzz::Expect(n == std::min(out.size(), bytes->size()), "pairs stop early in good text");

  ParameterSet parameters;
  const auto before = parameters.values();
  std::array<std::uint16_t, kParameterCount> addresses{};
  for (int i = 0; i < kParameterCount; ++i) addresses[i] = parameters.address(static_cast<ParameterIndex>(i));
  // A refused header must leave every parameter address as it was; accepted or not, values never
  // change.
  if (!assignParameterAddresses(parameters, text)) {
    for (int i = 0; i < kParameterCount; ++i) {
      fuzz::Expect(parameters.address(static_cast<ParameterIndex>(i)) == addresses[i],
                   "a refused header changed an address");
    }
  }
  fuzz::Expect(parameters.values() == before, "a header changed a value");

  for (const auto& platform : {thisPlatform(), ProgramPlatform{ProgramFormat::Pe, true, 0},
                               ProgramPlatform{ProgramFormat::MachO, true, 0},
                               ProgramPlatform{ProgramFormat::Elf, false, 3}}) {
    // The result is not checked; each platform, including a made-up Elf one, only has to be
    // handled without a finding or crash.
    isProgramFor(text, platform);
  }
  algorithmResourceName(text);
  for (const std::string& line : splitLines(text)) {
    // splitLines must strip every "\r" and "\n", so no returned line holds either.
    fuzz::Expect(line.find_first_of("\r\n") == std::string::npos, "a split line holds a line end");
  }
  return 0;
}
