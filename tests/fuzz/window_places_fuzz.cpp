// The kept window places with any content: parsing takes only sane positions of plainly
// named windows, and what is written back reads the same.
#include <cstdlib>

#include "editor/window_places_file.h"
#include "fuzz_input.h"

using marrowen::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const KeptPositions kept = parseWindowPlaces(text);
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
    Expect(!it.key().isEmpty() && it.key().size() <= 64, "a window name out of bounds");
    Expect(std::abs(it.value().x()) <= kWindowPlacesCoordinateLimit &&
               std::abs(it.value().y()) <= kWindowPlacesCoordinateLimit,
           "a position beyond any screen");
  }
  const QByteArray written = windowPlacesText(kept);
  Expect(parseWindowPlaces(written) == kept, "the written places read differently");
  Expect(written.size() <= kept.size() * 120, "the written places grew without bound");
  return 0;
}
