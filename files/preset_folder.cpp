/*
 * Lists, reads, renames and deletes preset files in the player's preset folders. presetFolders
 * gives the save folder, then the other one where it exists. listPresets reads each "*.txt" file
 * in them through readPresetValues, and through it readRegularFile, so every file is size-capped
 * and must be regular. Rename and delete return a FileChange with the resulting path and a message
 * for the player.
 */
#include "files/preset_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "files/read_regular_file.h"

namespace {

QString baseName(const QString& fileName) {
  // Only a lowercase ".txt" is removed: "Bass.TXT" keeps its ending.
  return fileName.endsWith(QLatin1String(".txt")) ? fileName.chopped(4) : fileName;
}

}  // namespace

QString documentsFolder() {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return docs.isEmpty() ? QDir::homePath() : docs;
}

QStringList presetFolders(const QString& documents) {
  QStringList folders{QString::fromStdString(marrowen::presetFolder(documents.toStdString()))};
  const QString other = QString::fromStdString(marrowen::otherPresetFolder(documents.toStdString()));
  // The save folder is always listed; the other only when it exists on disk.
  if (QDir(other).exists()) folders << other;
  return folders;
}

std::optional<marrowen::PresetValues> readPresetValues(const QString& path, QString* error) {
  const std::optional<QByteArray> bytes = readRegularFile(path, kPresetFileCap, error);
  if (!bytes) return std::nullopt;
  const std::string_view view(bytes->constData(), std::size_t(bytes->size()));
  // The bytes must look like a preset before any value is taken from them.
  if (!marrowen::isPresetFile(view)) {
    if (error) *error = QStringLiteral("it is not a preset file");
    return std::nullopt;
  }
  // Zero-initialised, so values the text does not set stay zero.
  marrowen::PresetValues values{};
  marrowen::applyPresetText(marrowen::presetTextFromFileBytes(view), values);
  return values;
}

std::vector<PresetEntry> listPresets(const QStringList& folders) {
  std::vector<PresetEntry> entries;
  for (const QString& folder : folders) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
      if (info.fileName().startsWith(QLatin1Char('.'))) continue;  // temporaries of the writer
      PresetEntry entry;
      entry.path = info.filePath();
      entry.name = baseName(info.fileName());
      entry.modified = info.lastModified();
      // nullopt for a file that cannot be read or is no preset; the entry is still listed.
      entry.values = readPresetValues(entry.path);
      entries.push_back(std::move(entry));
    }
  }
  // A stable sort keeps folder order among names equal without case, so "Bass" in the save folder
  // stays before "bass" in the other.
  std::stable_sort(entries.begin(), entries.end(), [](const PresetEntry& a, const PresetEntry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  return entries;
}

FileChange renamePreset(const QString& path, const QString& newName) {
  const QString name = newName.trimmed();
  if (name.isEmpty()) return {false, path, QStringLiteral("A preset needs a name.")};
  // "." and ".." would name a folder, not a file in this one.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
      name == QLatin1String(".."))
    return {false, path, QStringLiteral("A preset's name cannot contain / or \\.")};
  const QFileInfo info(path);
  const QString target =
      info.dir().filePath(QString::fromStdString(marrowen::presetFileName(name.toStdString())));
  // Renaming to the same file name changes nothing and counts as done.
  if (target == info.filePath()) return {true, path, {}};
  // exists() follows a link, so a link to nothing reads as missing; isSymLink catches it so it is
  // not replaced.
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
    return {false, path, QStringLiteral("There is already a preset named \"%1\".").arg(baseName(QFileInfo(target).fileName()))};
  QFile file(path);
  if (!file.rename(target))
    return {false, path, QStringLiteral("Could not rename \"%1\": %2").arg(baseName(info.fileName()), file.errorString())};
  return {true, target, {}};
}

FileChange deletePreset(const QString& path, bool removeWithoutTrash) {
  const QString name = baseName(QFileInfo(path).fileName());
  QFile file(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  // The home trash lives in the data folder; without that folder Qt falls back to a
  // trash beside the working directory, so the folder is made first, as desktops do.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
  // After a move to the trash, the file's name is its path in the trash, which is returned.
  if (file.moveToTrash()) return {true, file.fileName(), QStringLiteral("\"%1\" was moved to the trash.").arg(name)};
  if (!removeWithoutTrash)
    return {false, path, QStringLiteral("\"%1\" could not be moved to the trash; it was kept.").arg(name)};
  // Removed for good only when the caller allows it.
  if (!file.remove()) return {false, path, QStringLiteral("Could not delete \"%1\": %2").arg(name, file.errorString())};
  // Nothing is left on disk, so no path is returned.
  return {true, {}, QStringLiteral("\"%1\" was deleted.").arg(name)};
}
