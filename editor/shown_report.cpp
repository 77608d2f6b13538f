/*
 * Prints "shown" once on standard output at a window's first paint, only when
 * MARROWEN_REPORT_SHOWN is set.
 */
#include "editor/shown_report.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>

namespace {

class ShownReporter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Removing itself keeps the report to one line; returning false lets the paint go ahead.
      watched->removeEventFilter(this);
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void reportWhenShown(QWidget* window) {
  if (qEnvironmentVariableIsEmpty("MARROWEN_REPORT_SHOWN")) return;
  window->installEventFilter(new ShownReporter(window));
}
