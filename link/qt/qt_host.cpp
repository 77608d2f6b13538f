/*
 * Implements the link's Host over Qt: a clock started at construction, event pumping that can hold
 * back user input, plain blocking sleeps, and an optional log sink.
 */
#include "link/qt/qt_host.h"

#include <QCoreApplication>
#include <QThread>

namespace marrowen {

QtHost::QtHost() { clock_.start(); }

void QtHost::processEvents() {
  QCoreApplication::processEvents(userInputHeld_ ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void QtHost::sleepMs(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

std::int64_t QtHost::nowMs() { return clock_.elapsed(); }

void QtHost::log(std::string_view line, bool scroll) {
  if (log_) log_(line, scroll);
}

}  // namespace marrowen
