/*
 * Turns the generator's text fields into settings and its settings into logged coefficient lines,
 * reading and writing numbers with the locale's decimal point. Both number fields go through
 * applyField, which parses, stores and logs, or shows a message and leaves the setting as it was.
 * calcCoefficients hands the settings and the separator to the core generator, then either logs
 * each line it returns or shows its error.
 */
#include "editor/filter_generator.h"

#include "editor/dialogs.h"

namespace {

std::string decimalSeparator(const QLocale& locale) { return locale.decimalPoint().toStdString(); }

QString formatNumber(double value, const QLocale& locale) {
  return QString::fromStdString(marrowen::formatGeneralNumber(value, decimalSeparator(locale)));
}

// The target is written only after a successful parse, so refused text leaves the old value; the
// log line is skipped when no log function is set.
bool applyField(const QString& text, double& target, const char* label, const QLocale& locale,
                Dialogs& dialogs, const LogLine& log) {
  bool ok = false;
  // Surrounding whitespace is dropped before parsing, so a field holding " 0.7 " reads as 0.7 in a
  // locale whose decimal point is '.'.
  const double value = locale.toDouble(text.trimmed(), &ok);
  if (!ok) {
    dialogs.message(QString("'%1' is not a valid floating point value").arg(text));
    return false;
  }
  target = value;
  if (log) log(QString(label) + formatNumber(value, locale));
  return true;
}

}  // namespace

void selectFilterNote(int noteIndex, marrowen::FilterGeneratorSettings& settings) {
  settings.semitoneOffset = noteIndex - marrowen::kFilterReferenceIndex;
}

bool applyQField(const QString& text, marrowen::FilterGeneratorSettings& settings,
                 const QLocale& locale, Dialogs& dialogs, const LogLine& log) {
  return applyField(text, settings.q, "Q: ", locale, dialogs, log);
}

bool applyBoostField(const QString& text, marrowen::FilterGeneratorSettings& settings,
                     const QLocale& locale, Dialogs& dialogs, const LogLine& log) {
  return applyField(text, settings.boost, "boost: ", locale, dialogs, log);
}

bool calcCoefficients(const marrowen::FilterGeneratorSettings& settings, const QLocale& locale,
                      Dialogs& dialogs, const LogLine& log) {
  // The separator is passed along so the generated lines show numbers the way the user typed them.
  const marrowen::CoefficientTable table = marrowen::generateCoefficients(settings, decimalSeparator(locale));
  if (!table.error.empty()) {
    dialogs.message(QString::fromStdString(table.error));
    return false;
  }
  if (log) {
    for (const std::string& line : table.lines) log(QString::fromStdString(line));
  }
  return true;
}
