#include "resources/carried_resources.h"

#include <QDir>
#include <QFile>

std::optional<QString> findCarriedResource(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QDir folder(QStringLiteral(":/carried"));
  for (const QString& entry : folder.entryList(QDir::Files)) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  }
  return std::nullopt;
}

std::optional<QByteArray> readCarriedResource(const QString& name) {
  const std::optional<QString> path = findCarriedResource(name);
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}
