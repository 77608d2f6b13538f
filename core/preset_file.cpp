/*
 * Converts between the fifteen preset values and a preset file's text, and builds the names and
 * folders that presets are kept under. Saving joins 8-digit hex fields with CRs behind a byte
 * order mark. Loading first normalises the bytes so every line ends in CR LF and fields sit 10
 * characters apart; applyPresetText then reads each field byte-swapped into the values.
 * isPresetFile runs that same load on two trial arrays to decide whether a file reaches any byte.
 */
#include "core/preset_file.h"

#include "core/hex_text.h"

namespace marrowen {

std::string buildPresetText(const PresetValues& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += '\r';
    text += hexField(values[i], 8);
  }
  return text;
}

// 15 × 8 digits + 14 CRs = 134 bytes, plus 3 for the mark, gives 137.
std::string buildPresetFileBytes(const PresetValues& values) {
  return std::string(kUtf8Bom) + buildPresetText(values);
}

std::string presetTextFromFileBytes(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  std::string text;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    text.append(bytes.substr(start, end - start));
    text += "\r\n";
    // A CR directly followed by LF is one line end, so "A\r\nB" gives two lines while "A\n\nB"
    // keeps an empty middle line.
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return text;
}

std::string swapHexByteOrder(std::string_view text) {
  std::string out;
  // Walks the pairs from the last one down: "11223344" → "44332211", and a 3-character "112" → "2"
  // + "11" = "211".
  for (int pair = 3; pair >= 0; --pair) {
    const std::size_t at = static_cast<std::size_t>(2 * pair);
    if (at < text.size()) out.append(text.substr(at, 2));
  }
  return out;
}

namespace {

// One char per character of UTF-8 text: ASCII as it is, anything else as a stand-in that
// is no hex digit, so positions count characters as the user sees them.
std::string charactersOf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // UTF-8 continuation bytes (10xxxxxx) add nothing, so "é", which is two bytes, becomes one '?'.
  for (unsigned char c : text) {
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '?';  // lead byte (or a stray byte) of one character
  }
  return out;
}

}  // namespace

bool isPresetFile(std::string_view bytes) {
  const std::string text = presetTextFromFileBytes(bytes);
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Every line of the normalised text ends in CR LF, so this search finds one for every line; an
    // empty file yields no lines and is refused below.
    const std::size_t end = text.find("\r\n", start);
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const std::string chars = charactersOf(line);
    // The length counts characters, so eight 2-byte characters pass here but read as '?', which is
    // no hex digit.
    if (++lines > kPresetValueCount || chars.size() > 8) return false;
    start = end + 2;
  }
  // A load must reach at least one byte: a byte read changes one of the two.
  PresetValues ones, zeros{};
  // A byte the load reads cannot equal both 0xFF and 0x00, so any byte it reaches changes ones or
  // zeros. For example, "00000000" leaves zeros alone but clears ones.
  ones.fill(0xFFFFFFFFu);
  applyPresetText(text, ones);
  applyPresetText(text, zeros);
  for (std::size_t i = 0; i < ones.size(); ++i)
    if (ones[i] != 0xFFFFFFFFu || zeros[i] != 0) return true;
  return false;
}

void applyPresetText(std::string_view text, PresetValues& values) {
  const std::string chars = charactersOf(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each line is 8 digits plus CR LF, so field i starts at character 10i; the third value starts
    // at 20.
    const std::size_t at = 10 * i;
    const std::string field = at < chars.size() ? chars.substr(at, 8) : std::string();
    const std::string swapped = swapHexByteOrder(field);
    std::uint8_t bytes[4];
    // Byte k of the swapped text goes to bits 8k..8k+7. "12345678" swaps to "78563412", putting
    // 0x78 lowest, which gives 0x12345678. A short "1234" changes only the low 16 bits, to 0x1234.
    const std::size_t n = hexPairsToBytes(swapped, bytes, 4);
    for (std::size_t k = 0; k < n; ++k) {
      values[i] = (values[i] & ~(0xFFu << (8 * k))) | (std::uint32_t{bytes[k]} << (8 * k));
    }
  }
}

std::string presetFileName(std::string_view chosen) {
  std::string name(chosen);
  // The test is case-sensitive, so "a.TXT" becomes "a.TXT.txt".
  if (!name.ends_with(".txt")) name += ".txt";
  return name;
}

namespace {

std::string joinPath(std::string_view documents, std::string_view branch) {
  std::string path(documents);
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  path += '/';
  path += kMakerFolderName;
  path += '/';
  path += branch;
  path += "/Preset";
  return path;
}

}  // namespace

std::string presetFolder(std::string_view documents) {
  return joinPath(documents, "marrowen_mk3_folder");
}

std::string otherPresetFolder(std::string_view documents) {
  return joinPath(documents, kProductFolderName);
}

}  // namespace marrowen
