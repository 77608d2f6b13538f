#include "editor/qt_host.h"

#include <QCoreApplication>
#include <QThread>

#include "editor/console_window.h"

QtHost::QtHost() { clock_.start(); }

void QtHost::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::sleepMs(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

std::int64_t QtHost::nowMs() { return clock_.elapsed(); }

void QtHost::log(std::string_view line, bool scroll) {
  if (!console_) return;
  const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  if (scroll)
    console_->debugLog(text);
  else
    console_->appendLogLine(text);
}
