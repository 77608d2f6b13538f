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

  swapHexByteOrder(bytes);
  const std::string name = presetFileName(bytes);
  fuzz::Expect(name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0, "name without .txt");
  return 0;
}
