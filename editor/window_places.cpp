#include "editor/window_places.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "editor/window_places_file.h"
#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"

namespace {
// Title bar and borders of a window the system has not decorated yet.
QMargins frameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
             frame.bottom() - inner.bottom());
  if (m.isNull() && window->windowHandle()) m = window->windowHandle()->frameMargins();
  return m;
}

// What the file holds now: nothing when it is missing, not a regular file or too large,
// so a FIFO or a huge file there costs nothing.
KeptPositions readKept(const QString& file) {
  const std::optional<QByteArray> bytes = readRegularFile(file, kWindowPlacesFileCap);
  return bytes ? parseWindowPlaces(*bytes) : KeptPositions();
}
}  // namespace

QRect fitInto(const QRect& frame, const QRect& area) {
  QRect r = frame;
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

QPoint besidePosition(const QRect& owner, const QSize& size, const QRect& area) {
  const QRect right(QPoint(owner.right() + 1, owner.top()), size);
  if (right.right() <= area.right()) return fitInto(right, area).topLeft();
  const QRect left(QPoint(owner.left() - size.width(), owner.top()), size);
  if (left.left() >= area.left()) return fitInto(left, area).topLeft();
  return fitInto(right, area).topLeft();
}

WindowPlaces::WindowPlaces(QWidget* mainWindow, QString file) : main_(mainWindow), file_(std::move(file)) {}

QString WindowPlaces::defaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/windows.ini");
}

void WindowPlaces::watch(QWidget* window, bool remember) {
  watched_.push_back({window, remember, false});
  window->installEventFilter(this);
}

QRect WindowPlaces::screenArea() const {
  QScreen* screen = main_->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void WindowPlaces::fitOnScreen(QWidget* window) const {
  const QRect area = screenArea();
  if (area.isEmpty()) return;
  const QMargins m = frameMargins(window);
  const QRect frame = window->geometry().marginsAdded(m);
  const QRect fitted = fitInto(frame, area);
  if (fitted.topLeft() != frame.topLeft()) window->move(window->pos() + (fitted.topLeft() - frame.topLeft()));
}

void WindowPlaces::centreOnMainWindow(QWidget* window) const {
  window->adjustSize();
  QRect frame(QPoint(), window->size().grownBy(frameMargins(window)));
  frame.moveCenter(main_->frameGeometry().center());
  window->move(frame.topLeft());
  fitOnScreen(window);
}

void WindowPlaces::placeBesideMainWindow(QWidget* window) const {
  const QSize size = window->size().grownBy(frameMargins(window));
  window->move(besidePosition(main_->frameGeometry(), size, screenArea()));
}

void WindowPlaces::keep(QWidget* window) const {
  KeptPositions kept = readKept(file_);
  if (kept.value(window->objectName(), QPoint(INT_MIN, INT_MIN)) == window->pos()) return;
  kept.insert(window->objectName(), window->pos());
  // Whole or untouched; a place that cannot be kept is not worth a message.
  QDir().mkpath(QFileInfo(file_).absolutePath());
  writeWholeFile(file_, windowPlacesText(kept));
}

void WindowPlaces::restore(QWidget* window) const {
  const KeptPositions kept = readKept(file_);
  if (const auto it = kept.constFind(window->objectName()); it != kept.cend()) window->move(*it);
}

void WindowPlaces::keepAll() {
  for (const Watched& w : watched_)
    if (w.remember && w.window->isVisible()) keep(w.window);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  const auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.window == watched; });
  if (it == watched_.end()) return false;
  if (event->type() == QEvent::Show) {
    if (it->remember && !it->restored) {
      it->restored = true;
      restore(it->window);
    }
    fitOnScreen(it->window);
  } else if (event->type() == QEvent::Hide && it->remember) {
    keep(it->window);
  }
  return false;
}
