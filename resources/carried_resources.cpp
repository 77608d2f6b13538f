#include "resources/carried_resources.h"

#include <QDir>

#include "files/read_regular_file.h"

// The carried data may reach a program through a static library; registering it here
// keeps it linked into every program that looks anything up.
static void registerCarriedData() {
  static const bool done = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)done;
}

std::optional<QString> findCarriedResource(const QString& name) {
  registerCarriedData();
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
  return readRegularFile(*path, kCarriedResourceCap);
}
