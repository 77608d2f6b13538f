// What the console's tools print in the terminal program and what they refuse: the
// EEPROM erase question, the EEPROM hex dump, the coefficient table and the raw send's
// hex fields, against an emulated pedal.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/command_line.h"
#include "tests/cli/cli_rig.h"

namespace marrowen::cli::test {
namespace {

class CliOutputTest : public OnePedalTest {
 protected:
  std::vector<std::uint8_t>& eeprom() { return pedal.device->eeprom(0x50); }
};

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

struct EraseCase {
  const char* name;
  QStringList options;
  std::string answers;  // typed on a terminal; empty: standard input is no terminal
  int code;
  bool erased;
  std::string said;  // a part of standard error (or of standard output on success)
};
// Names the case in the test log instead of dumping its bytes.
void PrintTo(const EraseCase& c, std::ostream* out) { *out << c.name; }


const std::string kEraseQuestion = "Erase the pedal's EEPROM from address 10 to 20? What it holds there is lost. [y/N] ";

const EraseCase kEraseCases[] = {
    {"yes_option", {"--yes"}, "", kExitOk, true, "EEPROM erase sent for 10 to 20\n"},
    {"answered_yes", {}, "y\n", kExitOk, true, kEraseQuestion},
    {"answered_no", {}, "n\n", kExitFailed, false, kEraseQuestion + "marrowen: The EEPROM erase was not sent: the answer was No.\n"},
    {"enter_answers_no", {}, "\n", kExitFailed, false, "the answer was No"},
    {"no_terminal_and_no_yes", {}, "", kExitUsage, false,
     "marrowen: The EEPROM erase was not sent: \"Erase the pedal's EEPROM from address 10 to 20? What it holds there is "
     "lost.\" needs an answer and standard input is no terminal to ask on; add --yes to answer Yes.\n"},
};

class EepromEraseTest : public CliOutputTest, public ::testing::WithParamInterface<EraseCase> {};

// The erase asks the console's question and reaches the pedal only on a Yes.
TEST_P(EepromEraseTest, ErasesOnlyOnAYes) {
  const EraseCase& c = GetParam();
  std::fill(eeprom().begin(), eeprom().begin() + 32, std::uint8_t{0x41});
  const CliOutput r = run(QStringList{"eeprom", "erase", "--start", "10", "--end", "20"} + c.options, c.answers);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_EQ(received(), c.erased ? "0B000A0014" : "");
  const std::string& shown = c.code == kExitOk && c.answers.empty() ? r.out : r.err;
  EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
  EXPECT_EQ(eeprom()[9], 0x41);
  EXPECT_EQ(eeprom()[21], 0x41);
  for (std::size_t a = 10; a <= 20; ++a) EXPECT_EQ(eeprom()[a], c.erased ? 0xFF : 0x41) << a;
  if (c.answers.empty() && c.code != kExitOk) {
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, EepromEraseTest, ::testing::ValuesIn(kEraseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows start at multiples of 16; addresses outside the range stay blank, and only
// 0x20..0x7E show as text.
TEST_F(CliOutputTest, EepromReadPrintsAnAlignedHexDump) {
  const std::string name = "Marrowen MK3";
  std::copy(name.begin(), name.end(), eeprom().begin() + 20);
  const std::vector<std::uint8_t> odd = {0x00, 0x7F, 0x80, 0x1F, '~', ' '};
  std::copy(odd.begin(), odd.end(), eeprom().begin() + 32);
  const CliOutput r = run({"eeprom", "read", "--start", "18", "--end", "40"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(received(), "0C500012" "0028");
  EXPECT_EQ(r.out,
            "ADDR  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  TEXT\n"
            "0010        FF FF 4D 61 72 72  6F 77 65 6E 20 4D 4B 33  |  ..Marrowen MK3|\n"
            "0020  00 7F 80 1F 7E 20 FF FF  FF                       |....~ ...       |\n");
}

// A reply of another length than the range asked for is not laid on the addresses.
TEST_F(CliOutputTest, AnEepromReplyOfTheWrongLengthIsNoDump) {
  const std::string twoLines = "255\r\n255\r\n";
  pedal.device->replyFaults().noise.assign(twoLines.begin(), twoLines.end());
  const CliOutput r = run({"eeprom", "read", "--start", "0", "--end", "3"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("the pedal sent 2 bytes for the 4 addresses 0 to 3, so none is shown"), std::string::npos) << r.err;
}

struct CoeffCase {
  const char* name;
  QStringList arguments;
  int code;
  std::string out;  // all of standard output
  std::string err;  // all of standard error
};
void PrintTo(const CoeffCase& c, std::ostream* out) { *out << c.name; }


const CoeffCase kCoeffCases[] = {
    {"cut_by_default",
     {"coeff", "A2"},
     kExitOk,
     "Peaking section at A2 (110.00 Hz), Q 11, gain -6 dB (cut); 32-bit fixed point, 23 fractional bits\n"
     "INDEX  COEFF  HEX           DECIMAL         VALUE\n"
     "    0  b0     007FF0E7       8384743    0.99953929\n"
     "    1  b1     FF004351     -16759983   -1.99794563\n"
     "    2  b2     007FD291       8376977    0.99861348\n"
     "    3  a1     00FFBCAF      16759983    1.99794563\n"
     "    4  a2     FF803C88      -8373112   -0.99815276\n",
     ""},
    {"boost_with_a_fraction",
     {"coeff", "C5", "--q", "0.7", "--boost", "12"},
     kExitOk,
     "Peaking section at C5 (523.25 Hz), Q 0.7, gain +12 dB (boost); 32-bit fixed point, 23 fractional bits\n"
     "INDEX  COEFF  HEX           DECIMAL         VALUE\n"
     "    0  b0     00892019       8986649    1.07129207\n"
     "    1  b1     FF06B547     -16337593   -1.94759281\n"
     "    2  b2     0070C09D       7389341    0.88087810\n"
     "    3  a1     00F94AB9      16337593    1.94759281\n"
     "    4  a2     FF861F4A      -7987382   -0.95217017\n",
     ""},
    {"q_of_zero", {"coeff", "A2", "--q", "0"}, kExitUsage, "", "marrowen: Q must not be 0. Choose another --q or --boost.\n"},
    {"no_such_note", {"coeff", "H2"}, kExitUsage, "",
     "marrowen: There is no note \"H2\"; notes run from A1 to G#5 (A#2, C3 ...)\n"},
};

class CoeffTableTest : public CliOutputTest, public ::testing::WithParamInterface<CoeffCase> {};

TEST_P(CoeffTableTest, PrintsAReadableTable) {
  const CoeffCase& c = GetParam();
  const CliOutput r = run(c.arguments);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(received(), "");
}

INSTANTIATE_TEST_SUITE_P(Sections, CoeffTableTest, ::testing::ValuesIn(kCoeffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A coefficient past the 32-bit range keeps its row (low 32 bits) and is warned about.
TEST_F(CliOutputTest, ACoefficientPastThirtyTwoBitsIsWarnedAbout) {
  const CliOutput r = run({"coeff", "G#5", "--q", "0.01", "--boost", "80"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_NE(r.out.find("\n    0  b0     01CB4C00      30100480  515.58825686\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "marrowen: Warning: b0 does not fit 32 bits; only its low 32 bits are shown.\n"
            "marrowen: Warning: b2 does not fit 32 bits; only its low 32 bits are shown.\n");
}

struct RawCase {
  const char* name;
  const char* address;
  const char* data;
  std::string error;  // standard error, after "marrowen: " and before "; see marrowen raw --help"
};
void PrintTo(const RawCase& c, std::ostream* out) { *out << c.name; }


const RawCase kRawCases[] = {
    {"both_short", "12", "3",
     "The address \"12\" has 2 hexadecimal digits, not 4; write it with its leading zeros: 0012; the data \"3\" "
     "has 1 hexadecimal digit, not 8; write it with its leading zeros: 00000003"},
    {"data_too_long", "0012", "004000001",
     "The data \"004000001\" has 9 hexadecimal digits, not 8; write exactly 8, for example 00400000"},
    {"not_a_hex_digit", "001Z", "00400000",
     "The address \"001Z\" holds \"Z\", which is no hexadecimal digit (0-9, A-F); write it as 4 hexadecimal "
     "digits, for example 0012"},
    {"c_prefix", "0x12", "00400000",
     "The address \"0x12\" starts with 0x; write only its 4 hexadecimal digits, for example 0012"},
    {"empty_address", "", "00400000", "The address is empty; write it as 4 hexadecimal digits, for example 0012"},
    {"space_in_data", "0012", "0040 000",
     "The data \"0040 000\" holds a space, which is no hexadecimal digit (0-9, A-F); write it as 8 hexadecimal "
     "digits, for example 00400000"},
};

class RawFieldTest : public CliOutputTest, public ::testing::WithParamInterface<RawCase> {};

// The refusal names the field and what is wrong with it, and sends nothing.
TEST_P(RawFieldTest, SaysWhatIsWrongWithTheHex) {
  const RawCase& c = GetParam();
  const CliOutput r = run({"raw", c.address, c.data});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(received(), "");
  EXPECT_EQ(r.err, "marrowen: " + c.error + "; see marrowen raw --help\n");
}

INSTANTIATE_TEST_SUITE_P(Fields, RawFieldTest, ::testing::ValuesIn(kRawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliOutputTest, RawTakesEitherCaseOfHex) {
  const CliOutput r = run({"raw", "00e7", "007fe000"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(received(), "0100E7007FE000");
}

}  // namespace
}  // namespace marrowen::cli::test
