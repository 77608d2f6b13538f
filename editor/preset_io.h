#pragma once
// "Save Preset" and "Load Preset": the dialogs, the file and the messages. The caller
// owns the values and puts them on the panel afterwards.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/preset_file.h"

class Dialogs;

inline constexpr char kPresetFilter[] = "Preset files (*.txt)";

// What the open dialog's sidebar offers beside the preset folder.
QStringList presetSidebar(const QString& documents);

// Asks for a name in the preset folder (created when missing), writes the file through a
// temporary so a failed write leaves any old file intact, and shows the outcome.
// Returns true when the file was written.
bool savePreset(Dialogs& dialogs, const QString& documents, const marrowen::PresetValues& values);

// Asks for a file in the preset folder (created when missing) and returns its lines, each
// followed by CR LF. Empty when cancelled (no message) or when reading fails or the file
// is not a preset (message).
// `ran` is false only when the folder could not be created and no dialog opened.
QString openPresetFile(Dialogs& dialogs, const QString& documents, bool* ran = nullptr);

// What a load shows for a file that is not a preset (empty, not hex, too large, not a
// regular file).
QString notPresetFileText(const QString& path);

// The whole load up to the panel: opens, logs the text as one entry, reads it into
// values. Returns false when the command ended before the dialog; otherwise the caller
// shows the values on the panel.
bool loadPreset(Dialogs& dialogs, const QString& documents, marrowen::PresetValues& values,
                const std::function<void(const QString&)>& log);
