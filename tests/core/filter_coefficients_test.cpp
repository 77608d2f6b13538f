/*
 * Checks the generator of peaking-filter coefficient tables for the note list: note frequencies,
 * the exact text of known tables, agreement with a double-precision reference rule for the
 * note-cut notes, header naming, refusal of unusable settings, fixed-point rounding and the
 * warning for coefficients past 32 bits. Settings are built through forNote, and most tests read
 * the five coefficient lines back into 32-bit words with WordsOf so they can be compared number by
 * number.
 */
#include "core/filter_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace marrowen;

namespace {

// Linear search of kFilterNoteNames; gives -1 for a name not in the list, so callers here pass
// only listed names.
int noteIndex(std::string_view name) {
  for (int i = 0; i < kFilterNoteCount; ++i) {
    if (kFilterNoteNames[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

// The offset is the note's distance in the list from kFilterReferenceIndex; as the header test
// shows, sep replaces the decimal point in the header's numbers.
CoefficientTable forNote(std::string_view name, double q, double boost, std::string_view sep = ".") {
  FilterGeneratorSettings s;
  s.q = q;
  s.boost = boost;
  s.semitoneOffset = noteIndex(name) - kFilterReferenceIndex;
  return generateCoefficients(s, sep);
}

// The five fixed-point words of a table's coefficient lines, read back from their text.
std::vector<std::uint32_t> WordsOf(const CoefficientTable& t) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 1; i <= 5 && i < t.lines.size(); ++i) {
    unsigned p[4] = {};
    const char* line = t.lines[i].c_str();
    // Only the first coefficient line opens with '(', so it is skipped to let one format match all
    // five lines.
    if (*line == '(') ++line;
    EXPECT_EQ(std::sscanf(line, "'%2x', '%2x', '%2x', '%2x'", &p[0], &p[1], &p[2], &p[3]), 4)
        << t.lines[i];
    // Bytes combine most significant first: '00', '7F', 'F5', '52' gives 0x007FF552.
    words.push_back(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
  }
  return words;
}

// The tuning data's own rule: MIDI note m, double precision throughout.
std::vector<std::uint32_t> TuningDataEntry(int midi, double gainDb, double q) {
  // MIDI 69 is 440 Hz and each 12 notes double it; w is the centre frequency in radians per sample
  // at 48 kHz.
  const double f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = 2.0 * M_PI * f / 48000.0;
  const double alpha = std::sin(w) / (2.0 * q);
  const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w), b2 = 1 - alpha * a;
  const double a0 = 1 + alpha / a, a1 = -2 * std::cos(w), a2 = 1 - alpha / a;
  std::vector<std::uint32_t> words;
  // Each term is divided by a0 and the feedback terms are negated, in the order the table lines
  // hold them.
  for (double v : {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0}) {
    // 8388608 is 2^23, so 1.0 becomes 0x00800000; nearbyint rounds half to even in the default
    // mode, and going through int32 stores negatives as two's complement, e.g. -1.0 as 0xFF800000.
    words.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint(v * 8388608.0))));
  }
  return words;
}

}  // namespace

TEST(FilterCoefficients, NoteFrequencies) {
  struct Case { double offset; double hz; } cases[] = {
      {-12, 55.0}, {0, 110.0}, {24, 440.0}, {35, 830.6093951598903}};
  for (const auto& c : cases) EXPECT_NEAR(noteFrequency(c.offset), c.hz, 1e-9) << c.offset;
}

TEST(FilterCoefficients, TablesOfKnownNotes) {
  struct Case {
    const char* note;
    double q, boost;
    std::vector<std::string> lines;
  } cases[] = {
      {"D#2", 11, -6,
       {"D#2_6db_cut_Q11 : array[0..19] of string =", "('00', '7F', 'F5', '52', ",
        "'FF', '00', '2E', '35', ", "'00', '7F', 'DF', 'DD', ", "'00', 'FF', 'D1', 'CB', ",
        "'FF', '80', '2A', 'D0');"}},
      {"A2", 1.41, 0,
       {"A2_0db_boost_Q1.41 : array[0..19] of string =", "('00', '80', '00', '00', ",
        "'FF', '01', '53', 'AD', ", "'00', '7E', 'B3', '15', ", "'00', 'FE', 'AC', '53', ",
        "'FF', '81', '4C', 'EB');"}},
  };
  for (const auto& c : cases) {
    const CoefficientTable t = forNote(c.note, c.q, c.boost);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.lines, c.lines) << c.note;
  }
}

TEST(FilterCoefficients, StartingValuesGiveTheStoredNoteCutEntries) {
  struct Case { const char* note; std::vector<std::uint32_t> words; } rows[] = {
      {"D2", {0x007FF5EC, 0xFF002B70, 0x007FE1AB, 0x00FFD490, 0xFF80286A}},
      {"E2", {0x007FF4B0, 0xFF00312B, 0x007FDDF4, 0x00FFCED5, 0xFF802D5C}},
      {"A2", {0x007FF0E7, 0xFF004351, 0x007FD291, 0x00FFBCAF, 0xFF803C88}},
      {"G3", {0x007FE51F, 0xFF00814D, 0x007FAF1C, 0x00FF7EB3, 0xFF806BC4}},
  };
  for (const auto& r : rows) EXPECT_EQ(WordsOf(forNote(r.note, 11, -6)), r.words) << r.note;

  // Every note-cut entry D2..G3 (MIDI 38..55) as the tuning data's rule computes it.
  for (int midi = 38; midi <= 55; ++midi) {
    const int index = noteIndex("D2") + (midi - 38);
    const auto t = forNote(kFilterNoteNames[static_cast<std::size_t>(index)], 11, -6);
    EXPECT_EQ(WordsOf(t), TuningDataEntry(midi, -6, 11)) << kFilterNoteNames[static_cast<std::size_t>(index)];
  }
}

TEST(FilterCoefficients, HeaderNamesBoostOrCutWithMagnitudeAndLocaleSeparator) {
  struct Case { double q, boost; const char* sep; const char* header; } cases[] = {
      {11, 3, ".", "A1_3db_boost_Q11 : array[0..19] of string ="},
      {11, -6, ".", "A1_6db_cut_Q11 : array[0..19] of string ="},
      {1.41, -2.5, ",", "A1_2,5db_cut_Q1,41 : array[0..19] of string ="},
      {0.5, 0, ".", "A1_0db_boost_Q0.5 : array[0..19] of string ="},
  };
  for (const auto& c : cases) {
    const auto t = forNote("A1", c.q, c.boost, c.sep);
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines[0], c.header);
  }
}

TEST(FilterCoefficients, BoostZeroIsUnityWithMirroredFeedback) {
  for (int note : {0, 12, 30, 47}) {
    const auto w = WordsOf(forNote(kFilterNoteNames[static_cast<std::size_t>(note)], 3.7, 0));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], 0x00800000u);
    EXPECT_EQ(w[1], 0u - w[3]);
    EXPECT_EQ(w[2], 0u - w[4]);
  }
}

// Zero Q of either sign, non-finite values and a boost of 1e6 each give an error text and no
// lines; only the zero-Q text is pinned.
TEST(FilterCoefficients, UnusableSettingsAreRefusedWithAMessage) {
  struct Case { double q, boost; } cases[] = {
      {0, -6}, {-0.0, 3}, {NAN, -6}, {INFINITY, -6}, {11, INFINITY}, {11, 1e6}};
  for (const auto& c : cases) {
    const auto t = forNote("D2", c.q, c.boost);
    EXPECT_FALSE(t.error.empty()) << c.q << " " << c.boost;
    EXPECT_TRUE(t.lines.empty());
  }
  EXPECT_EQ(forNote("D2", 0, -6).error, "Q must not be 0.");
}

// Values are scaled by 2^23 and rounded half to even; fits is false outside [-256, 256), and the
// word then wraps modulo 2^32, e.g. 513 × 2^23 = 0x100800000 keeps 0x00800000.
TEST(FilterCoefficients, FixedPointRoundsHalfToEvenAndWraps) {
  struct Case { double c; std::uint32_t v; bool fits; } cases[] = {
      {1.0, 0x00800000, true},
      {-1.0, 0xFF800000, true},
      {0.5 / 8388608, 0, true},          // half: to even 0
      {1.5 / 8388608, 2, true},          // half: to even 2
      {-2.5 / 8388608, 0xFFFFFFFE, true},
      {255.99999988079071, 0x7FFFFFFF, true},
      {256.0, 0x80000000, false},
      {-256.0, 0x80000000, true},
      {-256.5, 0x7FC00000, false},
      {513.0, 0x00800000, false},
  };
  for (const auto& c : cases) {
    // Starting fits at the opposite of the expectation proves the call writes it in both outcomes.
    bool fits = !c.fits;
    EXPECT_EQ(coefficientToFixed(c.c, &fits), c.v) << c.c;
    EXPECT_EQ(fits, c.fits) << c.c;
  }
}

TEST(FilterCoefficients, OversizedCoefficientsAddAWarningAfterTheTable) {
  // A tiny Q with a big boost drives b0 far past 256.
  const auto t = forNote("A1", 0.0001, 60);
  ASSERT_EQ(t.error, "");
  ASSERT_GE(t.lines.size(), 7u);
  EXPECT_EQ(t.lines[5].substr(t.lines[5].size() - 2), ");");
  EXPECT_EQ(t.lines[6].rfind("Warning: b0 does not fit 32 bits", 0), 0u) << t.lines[6];
  EXPECT_EQ(forNote("A1", 11, -6).lines.size(), 6u);
}
