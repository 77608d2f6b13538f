/*
 * Tests the filter generator's free functions: applyQField and applyBoostField read text in a
 * given locale into FilterGeneratorSettings and log one line each, or report through
 * RecordingDialogs and keep the setting. selectFilterNote picks a note and calcCoefficients logs
 * its coefficient table. Every test shares one fixture holding the settings, the recorded messages
 * and the logged lines.
 */
#include "editor/filter_generator.h"

#include <gtest/gtest.h>

#include "recording_dialogs.h"

using marrowen::FilterGeneratorSettings;

namespace {

struct FilterGenerator : ::testing::Test {
  FilterGeneratorSettings settings;
  RecordingDialogs dialogs;
  QStringList logged;
  // Appends each line to logged, so tests compare exactly the lines a call produced.
  LogLine log = [this](const QString& line) { logged << line; };
};

}  // namespace

TEST_F(FilterGenerator, FieldsReadAndLogInTheLocale) {
  // The English case shows surrounding spaces and a plus sign accepted, and dropped from the
  // logged value.
  struct Case { QLocale locale; QString q, boost, qLine, boostLine; double qValue, boostValue; } cases[] = {
      {QLocale::c(), "1.41", "0", "Q: 1.41", "boost: 0", 1.41, 0},
      {QLocale(QLocale::German), "1,41", "-2,5", "Q: 1,41", "boost: -2,5", 1.41, -2.5},
      {QLocale(QLocale::English), " 11 ", "+3", "Q: 11", "boost: 3", 11, 3},
  };
  for (const auto& c : cases) {
    logged.clear();
    // Starts each case from fresh settings, so one case's values cannot pass the next.
    settings = {};
    EXPECT_TRUE(applyQField(c.q, settings, c.locale, dialogs, log));
    EXPECT_TRUE(applyBoostField(c.boost, settings, c.locale, dialogs, log));
    EXPECT_EQ(logged, QStringList({c.qLine, c.boostLine}));
    EXPECT_EQ(settings.q, c.qValue);
    EXPECT_EQ(settings.boost, c.boostValue);
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FilterGenerator, TextThatIsNoNumberKeepsTheSetting) {
  // "1,41" is no number in the C locale, nor "1.4.1" in German; the empty text is refused too.
  struct Case { QLocale locale; QString text; } cases[] = {
      {QLocale::c(), "abc"}, {QLocale::c(), ""}, {QLocale::c(), "1,41"}, {QLocale(QLocale::German), "1.4.1"}};
  for (const auto& c : cases) {
    dialogs.messages.clear();
    EXPECT_FALSE(applyQField(c.text, settings, c.locale, dialogs, log));
    EXPECT_FALSE(applyBoostField(c.text, settings, c.locale, dialogs, log));
    EXPECT_EQ(dialogs.messages, QStringList(2, "'" + c.text + "' is not a valid floating point value"));
  }
  // The fresh settings' q of 11 and boost of -6 survive every refused text.
  EXPECT_EQ(settings.q, 11);
  EXPECT_EQ(settings.boost, -6);
  EXPECT_TRUE(logged.isEmpty());
}

TEST_F(FilterGenerator, FirstCalcUsesA1AndTheStartingValues) {
  selectFilterNote(0, settings);  // the console's first selection
  EXPECT_TRUE(calcCoefficients(settings, QLocale::c(), dialogs, log));
  // A header and five rows of four bytes, the twenty entries of array[0..19].
  ASSERT_EQ(logged.size(), 6);
  EXPECT_EQ(logged[0], "A1_6db_cut_Q11 : array[0..19] of string =");
}

TEST_F(FilterGenerator, CalcLogsTheTableOfTheSelectedNote) {
  selectFilterNote(6, settings);  // D#2
  EXPECT_TRUE(calcCoefficients(settings, QLocale::c(), dialogs, log));
  EXPECT_EQ(logged, QStringList({"D#2_6db_cut_Q11 : array[0..19] of string =", "('00', '7F', 'F5', '52', ",
                                 "'FF', '00', '2E', '35', ", "'00', '7F', 'DF', 'DD', ",
                                 "'00', 'FF', 'D1', 'CB', ", "'FF', '80', '2A', 'D0');"}));
}

TEST_F(FilterGenerator, QOfZeroIsRefusedWithAMessage) {
  // Zero reads as a valid number; only the calculation refuses it, before logging anything.
  ASSERT_TRUE(applyQField("0", settings, QLocale::c(), dialogs, log));
  logged.clear();
  EXPECT_FALSE(calcCoefficients(settings, QLocale::c(), dialogs, log));
  EXPECT_EQ(dialogs.messages, QStringList{"Q must not be 0."});
  EXPECT_TRUE(logged.isEmpty());
}
