#pragma once
// The console's filter coefficient generator: its fields read in the user's locale, its
// output written to the log.
#include <QLocale>
#include <QString>
#include <functional>

#include "core/filter_coefficients.h"

class Dialogs;

using LogLine = std::function<void(const QString&)>;

// noteChosen: the offset of the selected note from A2.
void selectFilterNote(int noteIndex, marrowen::FilterGeneratorSettings& settings);

// qEdited / boostEdited: takes the field's number and logs "Q: " / "boost: " with
// it; text that is no number in the locale is refused with a message, nothing changes.
bool applyQField(const QString& text, marrowen::FilterGeneratorSettings& settings,
                 const QLocale& locale, Dialogs& dialogs, const LogLine& log);
bool applyBoostField(const QString& text, marrowen::FilterGeneratorSettings& settings,
                     const QLocale& locale, Dialogs& dialogs, const LogLine& log);

// coefficientsClicked: logs the six lines of the table (and any warning), or shows
// why the settings give none.
bool calcCoefficients(const marrowen::FilterGeneratorSettings& settings, const QLocale& locale,
                      Dialogs& dialogs, const LogLine& log);
