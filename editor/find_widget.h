#pragma once
// Finds a window's control by its object name, which says what the control is
// ("requestButton"), and uses it as the player does: a click, a menu choice. Tests,
// benchmarks and tools reach the controls this way; the windows keep them private. A
// disabled control ignores the gesture, as it does for the player.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T* findWidget(const QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control named %s", name);
  return found;
}

// Clicks the button `name` of `window`.
inline void clickButton(const QObject* window, const char* name) { findWidget<QAbstractButton>(window, name)->click(); }

// Chooses the menu item `name` of `window`.
inline void chooseMenuItem(const QObject* window, const char* name) { findWidget<QAction>(window, name)->trigger(); }

// Clicks the entry `row` of a list with the mouse: press and release on it.
inline void clickListEntry(QListWidget* list, int row) {
  QWidget* viewport = list->viewport();
  const QPointF at = list->visualItemRect(list->item(row)).center();
  const QPointF global = viewport->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
}
