#pragma once
// The presets kept in the player's preset folders: listing them with their values,
// renaming and deleting one. Every file is read through the safe reader, so a FIFO, a
// device or a huge file in the folder costs nothing and blocks nothing.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/preset_file.h"

// The player's Documents folder (the home folder where there is none).
QString documentsFolder();

// The folders presets are kept in: the one Save writes to, then the folder earlier
// versions opened from, where it exists.
QStringList presetFolders(const QString& documents);

struct PresetEntry {
  QString path;
  QString name;  // the file name without ".txt"
  QDateTime modified;
  // The values a load would give (from all zeros); none when the file is not a preset.
  std::optional<marrowen::PresetValues> values;
};

// The "*.txt" files of the folders (missing folders are skipped), sorted by name without
// regard to case, then by folder order. Files that are not presets are listed without values.
std::vector<PresetEntry> listPresets(const QStringList& folders);

// The values of one preset file, or none (with the reason) when it is no preset.
std::optional<marrowen::PresetValues> readPresetValues(const QString& path, QString* error = nullptr);

struct FileChange {
  bool done = false;
  QString path;     // the new path of a rename, where a deleted file went in the trash
  QString message;  // for the player
  explicit operator bool() const { return done; }
};

// Renames a preset within its folder. The new name gets ".txt" as a save does; a name
// with a folder separator, an empty name or one that is taken is refused.
FileChange renamePreset(const QString& path, const QString& newName);

// Moves a preset to the desktop's trash; where there is none it is removed for good only
// when `removeWithoutTrash` is true, otherwise it stays and the message says why.
FileChange deletePreset(const QString& path, bool removeWithoutTrash);
