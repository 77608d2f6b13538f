// Preset files: any bytes load without harm, and what is saved loads back exactly.
#include "core/preset_file.h"
#include "fuzz_input.h"

using namespace marrowen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PresetValues values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0x01010101u * static_cast<std::uint32_t>(i);
  const std::string text = presetTextFromFileBytes(bytes);
  applyPresetText(text, values);

  // Whatever was loaded is saved and loaded again unchanged.
  const std::string saved = buildPresetFileBytes(values);
  fuzz::Expect(saved.size() == 137, "a saved preset is not 137 bytes");
  PresetValues again{};
  applyPresetText(presetTextFromFileBytes(saved), again);
  fuzz::Expect(again == values, "a saved preset loads back differently");
  fuzz::Expect(isPresetFile(saved), "a saved preset is not taken for a preset");
  // What is taken for a preset sets at least one byte of some value.
  if (isPresetFile(bytes)) {
    PresetValues ones, zeros{};
    ones.fill(0xFFFFFFFFu);
    applyPresetText(text, ones);
    applyPresetText(text, zeros);
    bool changed = false;
    for (std::size_t i = 0; i < ones.size(); ++i) changed |= ones[i] != 0xFFFFFFFFu || zeros[i] != 0;
    fuzz::Expect(changed, "a file taken for a preset changes no value");
  }

  swapHexByteOrder(bytes);
  const std::string name = presetFileName(bytes);
  fuzz::Expect(name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0, "name without .txt");
  return 0;
}
