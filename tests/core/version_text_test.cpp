/*
 * Checks the comparison of dotted version texts, four-part file versions, the search for a version
 * record inside a file, and the test that the head of a file is a program for a given system.
 * compareVersions is run both ways round, so each case also proves that the order reverses. A text
 * that cannot be read leaves no order and an error that names it. The record and header cases
 * build their bytes by hand, so each case shows which byte or part decides the result.
 */
#include "core/version_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_version_record.h"
#include "core/program_header.h"

using namespace marrowen;

TEST(VersionText, VersionsCompareByTheirDottedPartsAsNumbers) {
  using O = std::strong_ordering;
  struct Case {
    const char* a;
    const char* b;
    O order;
  };
  // Parts compare as whole numbers, not as text, so 1.10 is above 1.9; a missing part counts as
  // zero, leading zeros drop out, and a part may go up to 2147483647.
  const Case cases[] = {
      {"1.10", "1.9", O::greater},
      {"2.0", "1.10", O::greater},
      {"0.16", "1.5", O::less},
      {"1.4.9", "1.5", O::less},
      {"1.5", "1.5.0.0", O::equal},
      {"1.5.0.1", "1.5", O::greater},
      {"1.6", "1.5", O::greater},
      {"1.15", "2.0", O::less},
      {"0.11", "1.0", O::less},
      {"01.5", "1.5", O::equal},
      {"10", "9.99", O::greater},
      {"2147483647.0", "2147483646.9", O::greater},
      {"65535.65535", "1.5", O::greater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const VersionComparison ab = compareVersions(c.a, c.b);
    const VersionComparison ba = compareVersions(c.b, c.a);
    ASSERT_TRUE(ab.order && ba.order);
    EXPECT_EQ(*ab.order, c.order);
    // 0 <=> c.order turns greater into less and leaves equal as it is, which is what the swapped
    // call must give.
    EXPECT_EQ(*ba.order, 0 <=> c.order);
    EXPECT_EQ(ab.newer(), c.order == O::greater);
    EXPECT_TRUE(ab.error.empty());
  }
}

TEST(VersionText, TextThatIsNotDigitsAndPointsIsNamedInTheMessage) {
  struct Case {
    const char* a;
    const char* b;
    const char* error;
  };
  // A text must be groups of digits split by single points, with no empty group, sign, space or
  // line end; a part of 2147483648, one past the int32 limit, fails too. The message quotes the
  // whole text as given.
  const Case cases[] = {
      {"", "1.5", "'' is not a valid integer value"},
      {"1.5", "", "'' is not a valid integer value"},
      {"1.6\r\n", "1.5", "'1.6\r\n' is not a valid integer value"},
      {"<html>", "1.5", "'<html>' is not a valid integer value"},
      {"-1.5", "1.5", "'-1.5' is not a valid integer value"},
      {"1..5", "1.5", "'1..5' is not a valid integer value"},
      {".5", "1.5", "'.5' is not a valid integer value"},
      {"1.5.", "1.5", "'1.5.' is not a valid integer value"},
      {" 1.5", "1.5", "' 1.5' is not a valid integer value"},
      {"1.2147483648", "1.5", "'1.2147483648' is not a valid integer value"},
      {"version 1.1", "1.0", "'version 1.1' is not a valid integer value"},
      // The first text that fails is the one named.
      {"x", "y", "'x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    const VersionComparison r = compareVersions(c.a, c.b);
    // A failure leaves no order, and newer() is then false.
    EXPECT_FALSE(r.order);
    EXPECT_FALSE(r.newer());
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(VersionText, FileVersionsAndTheirMajorMinorText) {
  EXPECT_EQ(parseFileVersion("1.5.0.0"), (FileVersion{1, 5, 0, 0}));
  // Four parts of 65535 still parse, and the result is equal to kUnreadableFileVersion, while
  // 65536 in the first part does not parse.
  EXPECT_EQ(parseFileVersion("65535.65535.65535.65535"), kUnreadableFileVersion);
  // A file version needs exactly four groups of digits and nothing after the last one.
  for (const char* bad : {"", "1.5", "1.5.0", "1.5.0.0.0", "1.5.0.x", "1..0.0", "65536.0.0.0",
                          "1.5.0.0 "})
    EXPECT_FALSE(parseFileVersion(bad)) << bad;
  EXPECT_EQ(majorMinorText({1, 5, 0, 0}), "1.5");
  EXPECT_EQ(majorMinorText(kUnreadableFileVersion), "65535.65535");
}

TEST(FileVersionRecord, FoundAfterTheMarkerAndOnlyWhenWellFormed) {
  const std::string marker(kFileVersionMarker);
  // Joins the pieces so that embedded NUL bytes survive; a std::string built from one literal
  // would stop at the first NUL.
  auto bytes = [](std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
  };
  const std::string nul(1, '\0');
  struct Case {
    std::string file;
    std::optional<FileVersion> version;
  };
  // A record is the marker, then four parts, then a NUL. A marker followed directly by a NUL is
  // passed over for a later one, and a marker that lacks its first character is not found.
  const Case cases[] = {
      {bytes({"\x7f" "ELF", nul, "code", marker, "1.0.0.0", nul, "more"}), FileVersion{1, 0, 0, 0}},
      // The reader's own copy of the marker comes first and is skipped.
      {bytes({marker, nul, "x", marker, "1.5.0.0", nul}), FileVersion{1, 5, 0, 0}},
      {bytes({"no record here", nul}), std::nullopt},
      {bytes({marker, "1.5.0.0"}), std::nullopt},         // cut off before its end
      {bytes({marker, "1.5", nul}), std::nullopt},        // not four parts
      {bytes({marker, "1.5.0.0junk", nul}), std::nullopt},
      {bytes({marker.substr(1), "1.5.0.0", nul}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findFileVersionRecord(c.file), c.version);
}

TEST(ProgramHeader, OnlyProgramsOfTheGivenSystemPass) {
  // Builds a 64-byte ELF header: the magic in bytes 0 to 3, the class at 4 (2 for 64-bit, 1 for
  // 32-bit), the data encoding at 5 (1 for little-endian), then e_type at 16 and e_machine at 18,
  // each stored low byte first.
  auto elf = [](char cls, char data, std::uint16_t type, std::uint16_t machine) {
    std::string h(64, '\0');
    h.replace(0, 4, "\x7f" "ELF");
    h[4] = cls;
    h[5] = data;
    h[16] = static_cast<char>(type & 0xff);
    h[17] = static_cast<char>(type >> 8);
    h[18] = static_cast<char>(machine & 0xff);
    h[19] = static_cast<char>(machine >> 8);
    return h;
  };
  // 62 is the ELF machine number of x86-64, and 183 in the cases below is another processor.
  const ProgramPlatform linuxX64{ProgramFormat::Elf, true, 62};
  const ProgramPlatform windows{ProgramFormat::Pe, true, 0};
  const ProgramPlatform mac{ProgramFormat::MachO, true, 0};
  struct Case {
    std::string head;
    ProgramPlatform platform;
    bool program;
  };
  // Windows programs pass with MZ at the start. Mac programs pass with the 64-bit little-endian
  // Mach-O magic or with CAFEBABE, and ten bytes of an ELF header are too few to pass.
  const Case cases[] = {
      {elf(2, 1, 3, 62), linuxX64, true},    // position-independent executable
      {elf(2, 1, 2, 62), linuxX64, true},    // fixed-address executable
      {elf(2, 1, 3, 183), linuxX64, false},  // another processor
      {elf(1, 1, 2, 62), linuxX64, false},   // 32-bit
      {elf(2, 1, 1, 62), linuxX64, false},   // object file
      {elf(2, 1, 3, 62).substr(0, 10), linuxX64, false},
      {"<html><body>Not Found</body></html>", linuxX64, false},
      {"", linuxX64, false},
      {"MZ\x90", windows, true},
      {"ZM", windows, false},
      {elf(2, 1, 3, 62), windows, false},
      {"\xcf\xfa\xed\xfe\x07", mac, true},
      {"\xca\xfe\xba\xbe", mac, true},
      {"MZ", mac, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isProgramFor(c.head, c.platform), c.program);
}
