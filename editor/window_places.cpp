#include "editor/window_places.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>

#include "core/window_fit.h"
#include "editor/window_places_file.h"
#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"

namespace {
// The frame the window system has drawn around a window; none before it is decorated
// (and none ever without a window manager).
std::optional<QMargins> drawnFrame(const QWidget* window) {
  if (!window->testAttribute(Qt::WA_WState_Created) || !window->windowHandle()) return std::nullopt;
  const QMargins m = window->windowHandle()->frameMargins();
  if (m.isNull()) return std::nullopt;
  return m;
}

marrowen::ScreenRect screenRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
marrowen::ScreenSize screenSize(const QSize& s) { return {s.width(), s.height()}; }

// What the file holds now: nothing when it is missing, not a regular file or too large,
// so a FIFO or a huge file there costs nothing.
KeptPositions readKept(const QString& file) {
  const std::optional<QByteArray> bytes = readRegularFile(file, kWindowPlacesFileCap);
  return bytes ? parseWindowPlaces(*bytes) : KeptPositions();
}
}  // namespace

WindowPlaces::WindowPlaces(QWidget* mainWindow, QString file) : main_(mainWindow), file_(std::move(file)) {}

QString WindowPlaces::defaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/windows.ini");
}

void WindowPlaces::watch(QWidget* window, bool remember) {
  Watched w{window, remember, false, Relation::Free, std::nullopt, std::nullopt};
  // A place given before the window was made (move) is its frame's.
  if (!window->testAttribute(Qt::WA_WState_Created)) w.placedFrame = window->pos();
  watched_.push_back(w);
  window->installEventFilter(this);
}

WindowPlaces::Watched* WindowPlaces::find(const QWidget* window) {
  const auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.window == window; });
  return it == watched_.end() ? nullptr : &*it;
}

QRect WindowPlaces::screenArea() const {
  QScreen* screen = main_->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QMargins WindowPlaces::frameMargins(const QWidget* window) {
  if (const auto drawn = drawnFrame(window)) {
    seenFrame_ = drawn;
    return *drawn;
  }
  return seenFrame_.value_or(kEstimatedFrame);
}

QPoint WindowPlaces::frameTopLeft(const QWidget* window) {
  if (const Watched* w = find(window); w && w->placedFrame) return *w->placedFrame;
  const QMargins m = frameMargins(window);
  return window->geometry().topLeft() - QPoint(m.left(), m.top());
}

QRect WindowPlaces::frameOf(const QWidget* window) {
  return QRect(frameTopLeft(window), window->size().grownBy(frameMargins(window)));
}

QPoint WindowPlaces::placeFrame(QWidget* window, QPoint frame) {
  Watched* w = find(window);
  // A window still where this class put it stays "ours" when it is moved again.
  const bool ours = w && w->lastPlaced && frameTopLeft(window) == *w->lastPlaced;
  const QRect area = screenArea();
  const QMargins m = frameMargins(window);
  QPoint inner = frame + QPoint(m.left(), m.top());
  if (!area.isEmpty()) {
    const marrowen::ScreenPoint p =
        marrowen::innerPlace({frame.x(), frame.y()}, screenSize(window->size()),
                             {m.left(), m.top(), m.right(), m.bottom()}, screenRect(area));
    inner = QPoint(p.x, p.y);
  }
  // The window's own area is set, not its frame's place: before the window system has
  // drawn the frame, the toolkit does not know how large it is.
  window->setGeometry(QRect(inner, window->size()));
  const QPoint placed = inner - QPoint(m.left(), m.top());
  if (w) {
    if (ours) w->lastPlaced = placed;
    if (drawnFrame(window))
      w->placedFrame.reset();
    else
      w->placedFrame = placed;
  }
  return placed;
}

void WindowPlaces::fitOnScreen(QWidget* window) { placeFrame(window, frameTopLeft(window)); }

void WindowPlaces::centreOnMainWindow(QWidget* window) {
  window->adjustSize();
  QRect frame(QPoint(), window->size().grownBy(frameMargins(window)));
  frame.moveCenter(frameOf(main_).center());
  const QPoint placed = placeFrame(window, frame.topLeft());
  if (Watched* w = find(window)) {
    w->relation = Relation::Centred;
    w->lastPlaced = placed;
  }
}

void WindowPlaces::placeBesideMainWindow(QWidget* window) {
  const QSize size = window->size().grownBy(frameMargins(window));
  const marrowen::ScreenPoint p = marrowen::besidePlace(screenRect(frameOf(main_)), screenSize(size), screenRect(screenArea()));
  const QPoint placed = placeFrame(window, QPoint(p.x, p.y));
  if (Watched* w = find(window)) {
    w->relation = Relation::Beside;
    w->lastPlaced = placed;
  }
}

void WindowPlaces::followMainWindow() {
  for (const Watched& w : watched_) {
    if (!w.window->isVisible() || w.window == main_) continue;
    if (w.relation == Relation::Centred) centreOnMainWindow(w.window);
    if (w.relation != Relation::Beside) continue;
    const QRect frame = frameOf(w.window);
    if (frame.topLeft() == w.lastPlaced || frame.intersects(frameOf(main_))) placeBesideMainWindow(w.window);
  }
}

void WindowPlaces::settleFrame(QWidget* window) {
  Watched* w = find(window);
  if (!w || !w->placedFrame || !window->isVisible() || !drawnFrame(window)) return;
  placeFrame(window, *w->placedFrame);
}

void WindowPlaces::keep(QWidget* window) {
  KeptPositions kept = readKept(file_);
  const QPoint frame = frameTopLeft(window);
  if (kept.value(window->objectName(), QPoint(INT_MIN, INT_MIN)) == frame) return;
  kept.insert(window->objectName(), frame);
  // Whole or untouched; a place that cannot be kept is not worth a message.
  QDir().mkpath(QFileInfo(file_).absolutePath());
  writeWholeFile(file_, windowPlacesText(kept));
}

void WindowPlaces::restore(QWidget* window) {
  const KeptPositions kept = readKept(file_);
  if (const auto it = kept.constFind(window->objectName()); it != kept.cend()) placeFrame(window, *it);
}

void WindowPlaces::keepAll() {
  for (const Watched& w : watched_)
    if (w.remember && w.window->isVisible()) keep(w.window);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  Watched* w = find(qobject_cast<QWidget*>(watched));
  if (!w) return false;
  switch (event->type()) {
    case QEvent::Show:
      if (w->remember && !w->restored) {
        w->restored = true;
        restore(w->window);
      }
      fitOnScreen(w->window);
      break;
    case QEvent::Hide:
      if (w->remember) keep(w->window);
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
      // The window system draws the frame once the window is on screen; the window is
      // put in its place again then, out of this event's handling.
      if (w->placedFrame && drawnFrame(w->window))
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w->window)] {
          if (window) settleFrame(window);
        });
      break;
    default:
      break;
  }
  return false;
}
