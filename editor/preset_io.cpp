/*
 * Drives the Save Preset and Load Preset commands: each resolves the preset folder under the
 * documents folder, creates it if it is missing, asks for a file through `Dialogs`, and reports
 * every outcome with a message. Saving turns the values into file bytes and writes them in one
 * call. Opening reads the chosen file up to `kPresetFileCap` and accepts it only when
 * `isPresetFile` agrees, then returns its text. `loadPreset` wraps `openPresetFile`, so the `ran`
 * flag is what separates "the folder could not be made" from every later outcome.
 */
#include "editor/preset_io.h"

#include <QDir>

#include "editor/dialogs.h"
#include "files/preset_folder.h"
#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"

namespace {

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool EnsureFolder(Dialogs& dialogs, const QString& folder) {
  // The existence test comes first, so `mkpath` runs only for a missing folder; `mkpath` also
  // creates any missing parent folders.
  if (QDir(folder).exists() || QDir().mkpath(folder)) return true;
  dialogs.message(QString("Could not create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
  return false;
}

}  // namespace

// Drops the first folder of `presetFolders`; an empty or one-entry list gives an empty sidebar.
QStringList presetSidebar(const QString& documents) { return presetFolders(documents).mid(1); }

QString notPresetFileText(const QString& path) {
  return QStringLiteral("Error loading file: \"%1\" is not a preset file. Nothing was changed.")
      .arg(QDir::toNativeSeparators(path));
}

bool savePreset(Dialogs& dialogs, const QString& documents, const marrowen::PresetValues& values) {
  const QString folder = FromStd(marrowen::presetFolder(documents.toStdString()));
  if (!EnsureFolder(dialogs, folder)) return false;
  const QString chosen = dialogs.saveFile({QStringLiteral("Save Preset File"), folder, kPresetFilter, {}});
  if (chosen.isEmpty()) return false;
  // The dialog's choice is passed through `presetFileName`, so the written path can differ from
  // it; the success message shows the path actually written.
  const QString name = FromStd(marrowen::presetFileName(chosen.toStdString()));

  const std::string bytes = marrowen::buildPresetFileBytes(values);
  const WriteOutcome written = writeWholeFile(name, QByteArray(bytes.data(), qsizetype(bytes.size())));
  if (!written) {
    dialogs.message(saveFailureText(QStringLiteral("the preset"), written));
    return false;
  }
  dialogs.message("File saved successfully: " + QDir::toNativeSeparators(name));
  return true;
}

QString openPresetFile(Dialogs& dialogs, const QString& documents, bool* ran) {
  // Reset first so that every return before the folder exists reports false; from the line that
  // sets it true, cancel, read errors and non-presets all report true.
  if (ran) *ran = false;
  const QString folder = FromStd(marrowen::presetFolder(documents.toStdString()));
  if (!EnsureFolder(dialogs, folder)) return QString();
  if (ran) *ran = true;
  // Load opens where Save writes. Earlier versions opened another folder: where it
  // exists the sidebar offers it, so presets kept there stay one click away.
  const QString chosen = dialogs.openFile({QStringLiteral("Open Preset File"), folder, kPresetFilter, presetSidebar(documents)});
  if (chosen.isEmpty()) return QString();

  QString error;
  ReadFailure failure = ReadFailure::None;
  const std::optional<QByteArray> bytes = readRegularFile(chosen, kPresetFileCap, &error, &failure);
  // Only an unreadable file shows the reader's own error; any other read failure falls through to
  // the not-a-preset message below.
  if (!bytes && failure == ReadFailure::Unreadable) {
    dialogs.message("Error loading file: " + error);
    return QString();
  }
  if (!bytes || !marrowen::isPresetFile(std::string_view(bytes->constData(), std::size_t(bytes->size())))) {
    dialogs.message(notPresetFileText(chosen));
    return QString();
  }
  const std::string text =
      marrowen::presetTextFromFileBytes(std::string_view(bytes->constData(), std::size_t(bytes->size())));
  dialogs.message("File loaded successfully: " + QDir::toNativeSeparators(chosen));
  return FromStd(text);
}

bool loadPreset(Dialogs& dialogs, const QString& documents, marrowen::PresetValues& values,
                const std::function<void(const QString&)>& log) {
  bool ran = false;
  const QString text = openPresetFile(dialogs, documents, &ran);
  // Only a folder failure stops here; on any other outcome, including the empty text of a cancel,
  // the text is logged and applied, and true is returned.
  if (!ran) return false;
  if (log) log(text);
  marrowen::applyPresetText(text.toStdString(), values);
  return true;
}
