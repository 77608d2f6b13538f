/*
 * Finds a resource in the Qt resource folder :/carried by its name, ignoring case, and reads it,
 * capped at kCarriedResourceCap bytes.
 */
#include "editor/carried_resources.h"

#include <QDir>

#include "editor/safe_file.h"

std::optional<QString> FindCarriedResource(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QDir folder(QStringLiteral(":/carried"));
  for (const QString& entry : folder.entryList(QDir::Files)) {
    // The first entry that matches ignoring case wins; the path returned keeps that entry's own
    // spelling.
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  }
  return std::nullopt;
}

std::optional<QByteArray> ReadCarriedResource(const QString& name) {
  const std::optional<QString> path = FindCarriedResource(name);
  if (!path) return std::nullopt;
  return ReadRegularFile(*path, kCarriedResourceCap);
}
