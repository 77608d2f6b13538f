/*
 * Reads each look's style sheet from the carried resources and applies it to the whole
 * application. The look number is all that joins the menu, the settings and the styling:
 * buildLookMenu only reports the chosen number, chooseLook saves it before applying it, and
 * applySavedLook applies the saved one at start-up.
 */
#include "editor/looks.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include "resources/carried_resources.h"
#include "editor/user_settings.h"

QString lookStyleSheet(int look) {
  const std::optional<QByteArray> sheet = readCarriedResource("Style_" + QString::number(look));
  return sheet ? QString::fromUtf8(*sheet) : QString();
}

bool applyLook(int look) {
  const QString sheet = lookStyleSheet(look);
  // An absent or empty sheet returns before setStyleSheet, so the style already in force stays
  // rather than being blanked.
  if (sheet.isEmpty()) return false;
  qApp->setStyleSheet(sheet);
  return true;
}

QActionGroup* buildLookMenu(QMenu* lookMenu, std::function<void(int)> onChosen) {
  auto* group = new QActionGroup(lookMenu);
  // ExclusiveOptional keeps at most one item checked but also allows none, so a look outside 0..6,
  // such as 7 or -1, can show no mark.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int look = 0; look < kMenuLookCount; ++look) {
    QAction* item = lookMenu->addAction(QString::number(look));
    item->setCheckable(true);
    group->addAction(item);
    // The connection's context is the menu, so it ends when the menu is destroyed. An empty
    // onChosen is skipped.
    QObject::connect(item, &QAction::triggered, lookMenu, [look, onChosen] {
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
