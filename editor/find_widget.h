#pragma once
// Finds a window's control by its object name, the control's name in the design
// documents ("btnRequest"). Tests, benchmarks and tools reach the controls this way;
// the windows keep them private.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T* findWidget(const QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control named %s", name);
  return found;
}
