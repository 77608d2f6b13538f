/*
 * Covers the preset file format end to end. buildPresetText writes fifteen eight-digit upper-case
 * hex lines in block order, separated by a bare CR, and buildPresetFileBytes puts a UTF-8 byte
 * order mark in front. Loading takes two steps: presetTextFromFileBytes drops the mark and turns
 * any mix of line ends into CR LF, then applyPresetText overwrites only the values its lines
 * reach. isPresetFile judges whether bytes are a preset at all, and the name and folder functions
 * build save and open paths.
 */
#include "core/preset_file.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace marrowen;

namespace {

// Includes values with hex letters and one with all bits set, so both the output case and the full
// 32-bit width are exercised.
const PresetValues kSample = {0x00000000, 0x007FE000, 0x00400000, 0x12345678, 0x00600000,
                              0x00000018, 0x00000010, 0xFFFFFFFF, 0x00000001, 0x00000016,
                              0x0014E000, 0x00455558, 0x003FC000, 0x00000300, 0xABCDEF01};

PresetValues filledValues(std::uint32_t v) {
  PresetValues values;
  values.fill(v);
  return values;
}

// before is taken by value and returned after loading, so any line that is missing or unreadable
// leaves its fill value visible.
PresetValues loadedValues(std::string_view fileBytes, PresetValues before) {
  applyPresetText(presetTextFromFileBytes(fileBytes), before);
  return before;
}

}  // namespace

TEST(PresetFile, AllZeroFileIsBomAndFifteenCrSeparatedLines) {
  std::string expected = "\xEF\xBB\xBF";
  // Lines are joined, not terminated: 3 mark bytes + 15 × 8 digits + 14 CRs = 137 bytes.
  for (int i = 0; i < 15; ++i) expected += i ? "\r00000000" : "00000000";
  const std::string bytes = buildPresetFileBytes(filledValues(0));
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.size(), 137u);
}

TEST(PresetFile, LinesAreUpperCaseHexInBlockOrder) {
  const std::string text = buildPresetText(kSample);
  // The first 27 characters are the first three lines, each followed by its CR.
  EXPECT_EQ(text.substr(0, 27), "00000000\r007FE000\r00400000\r");
  EXPECT_EQ(text.substr(text.size() - 8), "ABCDEF01");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(buildPresetFileBytes(kSample).size(), 137u);
}

TEST(PresetFile, SavedFileLoadsBackExactly) {
  // Starting from 0x5A5A5A5A shows that each of the fifteen values was overwritten rather than
  // left over.
  EXPECT_EQ(loadedValues(buildPresetFileBytes(kSample), filledValues(0x5A5A5A5A)), kSample);
}

TEST(PresetFile, LineEndsAndByteOrderMarkDoNotMatter) {
  std::string crlf, lf;
  for (std::uint32_t v : kSample) {
    char line[16];
    std::snprintf(line, sizeof line, "%08X", v);
    crlf += std::string(line) + "\r\n";
    lf += std::string(line) + "\n";
  }
  const std::string cr = buildPresetText(kSample);
  struct Case { const char* name; std::string bytes; } cases[] = {
      {"CR LF with a final line end", crlf},
      {"LF", lf},
      {"LF without the last line end", lf.substr(0, lf.size() - 1)},
      {"CR without byte order mark", cr},
      {"CR LF with byte order mark", std::string(kUtf8Bom) + crlf},
  };
  for (const auto& c : cases) EXPECT_EQ(loadedValues(c.bytes, filledValues(7)), kSample) << c.name;
}

TEST(PresetFile, LoadedTextIsEachLineFollowedByCrLf) {
  // An empty file and a lone mark both give empty text. Otherwise every line ends with CR LF,
  // including the unterminated last line and empty lines between separators.
  struct Case { std::string_view bytes; std::string text; } cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF", ""},
      {"A\rB", "A\r\nB\r\n"},
      {"A\nB\n", "A\r\nB\r\n"},
      {"A\r\n\r\nB", "A\r\n\r\nB\r\n"},
      {"A\n\rB", "A\r\n\r\nB\r\n"},  // LF then CR: two line ends
  };
  for (const auto& c : cases) EXPECT_EQ(presetTextFromFileBytes(c.bytes), c.text) << c.bytes;
}

TEST(PresetFile, SwapHexByteOrder) {
  // Digits are paired from the start and the pairs reversed. An odd tail digit becomes its own
  // pair ("123" gives "3" then "12"), and anything past eight digits is dropped.
  struct Case { std::string_view in, out; } cases[] = {
      {"12345678", "78563412"}, {"1234567", "7563412"}, {"123", "312"},
      {"", ""},                 {"1234567890", "78563412"},
  };
  for (const auto& c : cases) EXPECT_EQ(swapHexByteOrder(c.in), c.out) << c.in;
}

TEST(PresetFile, MalformedLinesChangeOnlyWhatTheyReach) {
  const PresetValues before = filledValues(0x11223344);
  // In "12G45678" the pairs 78 and 56 land in the low bytes before G4 stops the line, so
  // 0x11223344 becomes 0x11225678. A bad last pair changes nothing. A seven-character line is not
  // read, and a two-byte UTF-8 character counts as one of the eight characters.
  struct Case {
    const char* name;
    std::string file;
    std::size_t index;
    std::uint32_t value;
  } cases[] = {
      {"lower-case digits", "0a0b0c0d\r\nabcdef01", 1, 0xABCDEF01},
      {"lower-case first line", "0a0b0c0d", 0, 0x0A0B0C0D},
      {"bad last pair leaves the value", "1234567G", 0, 0x11223344},
      {"bad middle pair keeps the low bytes read", "12G45678", 0, 0x11225678},
      {"short line reads nothing", "1234567", 0, 0x11223344},
      {"non-ASCII character counts as one", "\xC3\xA4" "2345678\r\nAAAAAAAA", 1, 0xAAAAAAAA},
  };
  for (const auto& c : cases) EXPECT_EQ(loadedValues(c.file, before)[c.index], c.value) << c.name;
}

TEST(PresetFile, ThreeLinesChangeOnlyTheFirstThreeValues) {
  PresetValues expected = filledValues(0x0BADF00D);
  // Only the lines present overwrite values, so the other twelve keep 0x0BADF00D, and an empty
  // file changes none.
  expected[0] = 0x00000001;
  expected[1] = 0x00000002;
  expected[2] = 0x007FE000;
  EXPECT_EQ(loadedValues("00000001\r00000002\r007FE000\r", filledValues(0x0BADF00D)), expected);
  EXPECT_EQ(loadedValues("", filledValues(0x0BADF00D)), filledValues(0x0BADF00D));
}

TEST(PresetFile, NamesGetTxtUnlessTheyEndInIt) {
  // ".txt" is added unless the name already ends in lower-case ".txt". The check is case-sensitive
  // and looks only at the end of the whole path.
  struct Case { std::string_view chosen, written; } cases[] = {
      {"bass", "bass.txt"},
      {"bass.txt", "bass.txt"},
      {"bass.TXT", "bass.TXT.txt"},
      {"bass.Txt", "bass.Txt.txt"},
      {"my.sound", "my.sound.txt"},
      {"dir.txt/bass", "dir.txt/bass.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(presetFileName(c.chosen), c.written) << c.chosen;
}

TEST(PresetFile, ThePresetFolderAndTheOtherAreTwoBranchesBelowDocuments) {
  // A trailing slash on the documents path does not double the separator. The save and open
  // folders share that root and differ only in the branch beneath it.
  struct Case { std::string_view docs, save, open; } cases[] = {
      {"/home/ann/Documents", "/home/ann/Documents/TARVO/marrowen_mk3_folder/Preset",
       "/home/ann/Documents/TARVO/Marrowen MK3/Preset"},
      {"/home/ann/Documents/", "/home/ann/Documents/TARVO/marrowen_mk3_folder/Preset",
       "/home/ann/Documents/TARVO/Marrowen MK3/Preset"},
      {"C:/Users/Ann/Documents", "C:/Users/Ann/Documents/TARVO/marrowen_mk3_folder/Preset",
       "C:/Users/Ann/Documents/TARVO/Marrowen MK3/Preset"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(presetFolder(c.docs), c.save);
    EXPECT_EQ(otherPresetFolder(c.docs), c.open);
  }
}

// What a load takes as a preset: anything the editor writes or a player would edit, and
// nothing that only looks like text.
TEST(PresetFile, OnlyPresetsAreTakenForPresets) {
  // In these cases a file counts as a preset when it has one to fifteen lines and at least one
  // line yields a value. A good line next to a bad one is enough, while sixteen lines or a single
  // nine-character line are refused.
  struct Case {
    const char* name;
    std::string bytes;
    bool preset;
  } cases[] = {
      {"as saved", buildPresetFileBytes(PresetValues{}), true},
      {"one line, no mark", "0000002A", true},
      {"lower case, LF, final line end", "deadbeef\n0000ffff\n", true},
      {"three lines with CR LF", "\xEF\xBB\xBF" "0000000A\r\n00000B00\r\n000C0000\r\n", true},
      {"short lines read nothing", "FF\r1\r", false},
      {"one line with a bad end, one good", "000000ZZ\r00000001", true},
      {"fifteen lines", [] { std::string s; for (int i = 0; i < 15; ++i) s += "00000001\n"; return s; }(), true},
      {"a non-ASCII character counts as one", "\xC3\xA4" "2345678\r\nAAAAAAAA", true},
      {"empty", "", false},
      {"only the mark", "\xEF\xBB\xBF", false},
      {"only line ends", "\r\n\r\n", false},
      {"sixteen lines", [] { std::string s; for (int i = 0; i < 16; ++i) s += "00000001\n"; return s; }(), false},
      {"a line of nine", "000000010", false},
      {"prose", "Dear player,\nthis is a letter.\n", false},
      {"no hex at the read end", "GHIJKLMN\nOPQRSTUV", false},
      {"a system file", "Name:\tcat\nUmask:\t0022\nState:\tR (running)\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPresetFile(c.bytes), c.preset) << c.name;
}
