/*
 * Carries out the link's host calls with Qt: event pumping and sleep on the calling thread,
 * milliseconds since construction, message boxes through Dialogs and log lines to a console that
 * is set later.
 */
#include "editor/qt_host.h"

#include <QCoreApplication>
#include <QThread>

#include "editor/console_window.h"
#include "editor/dialogs.h"

QtHost::QtHost(Dialogs& dialogs) : dialogs_(dialogs) { clock_.start(); }

void QtHost::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::sleepMs(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

std::int64_t QtHost::nowMs() { return clock_.elapsed(); }

void QtHost::showMessage(std::string_view text) {
  dialogs_.message(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void QtHost::log(std::string_view line, bool scroll) {
  // Log lines that arrive before setConsole are dropped.
  if (!console_) return;
  const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  if (scroll)
    console_->debugLog(text);
  else
    console_->appendLogLine(text);
}
