#include "editor/looks.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "editor/user_settings.h"

// The carried data lives in a static library; registering it here keeps it linked in.
static void InitCarriedData() {
  static const bool done = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)done;
}

namespace {

QString FindCarried(const QString& name) {
  InitCarriedData();
  const QDir carried(":/carried");
  for (const QString& entry : carried.entryList(QDir::Files)) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return carried.filePath(entry);
  }
  return QString();
}

}  // namespace

QString lookStyleSheet(int look) {
  const QString path = FindCarried("Style_" + QString::number(look));
  if (path.isEmpty()) return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool applyLook(int look) {
  const QString sheet = lookStyleSheet(look);
  if (sheet.isEmpty()) return false;
  qApp->setStyleSheet(sheet);
  return true;
}

QActionGroup* buildLookMenu(QMenu* menuLook, std::function<void(int)> onChosen) {
  auto* group = new QActionGroup(menuLook);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int look = 0; look < kMenuLookCount; ++look) {
    QAction* item = menuLook->addAction(QString::number(look));
    item->setCheckable(true);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, menuLook, [look, onChosen] {
      if (onChosen) onChosen(look);
    });
  }
  return group;
}

bool chooseLook(int look, UserSettings& settings, Dialogs& dialogs) {
  // The look changes only once the choice is kept.
  if (!settings.saveLook(look, dialogs)) return false;
  applyLook(look);
  return true;
}

int applySavedLook(const UserSettings& settings) {
  const int look = settings.startupLook();
  return applyLook(look) ? look : -1;
}
