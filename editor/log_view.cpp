/*
 * Draws a scrolling, read-only log as plain text lines in a fixed-width font and exposes the same
 * text to accessibility tools. Lines live in lines_ with their absolute character offsets in
 * starts_; when lines are dropped from the front, dropped_ holds the first kept line's absolute
 * offset, so visible offsets stay 0-based without rewriting starts_. The vertical scroll bar
 * counts lines, not pixels, and the horizontal one follows the widest line painted so far. The
 * accessible wrapper answers text queries through textRange, lineAtOffset and lineStartOffset.
 */
#include "editor/log_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {
// What screen readers and other accessibility tools see of the log: a read-only
// multi-line text whose characters are the lines joined by "\n".
class LogViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // Reports the EditableText role so tools query the text interface; state() then marks it
  // read-only.
  explicit LogViewAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
  }

  // The log has no selection or cursor: these report zero and ignore requests.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return view()->textRange(start, end); }
  // Clamped because the accessibility interface counts in int while the log counts in qsizetype.
  int characterCount() const override {
    return static_cast<int>(std::min<qsizetype>(view()->characterCount(), std::numeric_limits<int>::max()));
  }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  // Scrolls so the line holding the start offset is the first visible one; the end offset is not
  // used.
  void scrollToSubstring(int start, int) override {
    const int line = view()->lineAtOffset(start);
    if (line >= 0) view()->scrollToLine(line);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
    // Line boundaries are answered from the log's own line table; others fall back to the
    // interface's default.
    if (boundary != QAccessible::LineBoundary) return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    const int line = view()->lineAtOffset(offset);
    if (line < 0) {
      *start = *end = -1;
      return {};
    }
    *start = static_cast<int>(view()->lineStartOffset(line));
    *end = *start + static_cast<int>(view()->line(line).size());
    return view()->line(line);
  }

 private:
  LogView* view() const { return static_cast<LogView*>(widget()); }
};

// Answers only for LogView widgets; nullptr lets Qt try its other factories.
QAccessibleInterface* logViewAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("LogView") && object && object->isWidgetType())
    return new LogViewAccessible(static_cast<LogView*>(object));
  return nullptr;
}
}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  // The static local installs the factory once per process, on the first LogView built.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(logViewAccessible);
    return true;
  }();
  (void)factoryInstalled;
  setFocusPolicy(Qt::StrongFocus);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(mono);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // One scroll step is one line, since the vertical value is the index of the first visible line.
  verticalScrollBar()->setSingleStep(1);
  setAccessibleName(QStringLiteral("Debug log"));
  updateScrollRange();
}

QStringList LogView::lines() const {
  QStringList list;
  list.reserve(lineCount());
  for (const QString& l : lines_) list.append(l);
  return list;
}

// The last line's absolute start minus dropped_, plus its length; the joining newlines are counted
// in starts_, so lines "ab" and "c" give starts 0 and 3 and a count of 4.
qsizetype LogView::characterCount() const {
  if (lines_.empty()) return 0;
  return starts_.back() - dropped_ + lines_.back().size();
}

int LogView::lineAtOffset(qsizetype offset) const {
  if (offset < 0 || offset > characterCount() || lines_.empty()) return -1;
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset + dropped_);
  return static_cast<int>(after - starts_.begin()) - 1;
}

// Each line is taken with a trailing newline and cut to [start, end); the final newline never
// appears because end is capped at characterCount. With "ab","c", range 1..4 gives "b\nc".
QString LogView::textRange(qsizetype start, qsizetype end) const {
  start = std::max<qsizetype>(0, start);
  end = std::min(end, characterCount());
  QString out;
  if (start >= end) return out;
  out.reserve(end - start);
  for (int i = lineAtOffset(start); i >= 0 && i < lineCount(); ++i) {
    const qsizetype lineStart = lineStartOffset(i);
    if (lineStart >= end) break;
    const QString text = line(i) + QLatin1Char('\n');  // the last line's "\n" lies past the end
    const qsizetype from = std::max(start, lineStart) - lineStart;
    out += QStringView(text).mid(from, std::min(end, lineStart + text.size()) - lineStart - from);
  }
  return out;
}

void LogView::scrollToLine(int index) { verticalScrollBar()->setValue(index); }

void LogView::appendLine(const QString& line) {
  const qsizetype before = characterCount();
  const bool first = lines_.empty();
  // The new line starts one past the old end, for the joining newline, and is stored as an
  // absolute offset by adding dropped_.
  starts_.push_back(before + (first ? 0 : 1) + dropped_);
  lines_.push_back(line);
  // Past kMaxLines the oldest tenth is dropped at once rather than one line per append; dropped_
  // becomes the absolute start of the new first line, so its visible offset is 0.
  if (lines_.size() > static_cast<std::size_t>(kMaxLines)) {
    lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 10);
    starts_.erase(starts_.begin(), starts_.begin() + kMaxLines / 10);
    dropped_ = starts_.front();
  }
  // Tools are told of the inserted text, with its leading newline, only while accessibility is
  // active.
  if (QAccessible::isActive()) {
    QAccessibleTextInsertEvent event(this, static_cast<int>(before),
                                     (first ? QString() : QStringLiteral("\n")) + line);
    QAccessible::updateAccessibility(&event);
  }
  updateScrollRange();
  viewport()->update();
}

void LogView::clear() {
  lines_.clear();
  starts_.clear();
  dropped_ = 0;
  // widestSeen_ resets too, so the horizontal range shrinks back for the empty view.
  widestSeen_ = 0;
  updateScrollRange();
  viewport()->update();
}

void LogView::scrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void LogView::scrollToTop() { verticalScrollBar()->setValue(0); }

int LogView::firstVisibleLine() const { return verticalScrollBar()->value(); }

bool LogView::isAtEnd() const {
  return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

// At least one line even when the viewport is shorter than a line, which keeps the page step and
// the paint count positive.
int LogView::visibleLineCapacity() const {
  const int spacing = std::max(1, fontMetrics().lineSpacing());
  return std::max(1, viewport()->height() / spacing);
}

void LogView::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(visibleLineCapacity());
  // The maximum leaves a full page of lines on screen: 100 lines with 20 fitting give a range of
  // 0..80.
  bar->setRange(0, std::max(0, lineCount() - visibleLineCapacity()));
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setPageStep(viewport()->width());
  hbar->setRange(0, std::max(0, widestSeen_ - viewport()->width() + 8));
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A view at its end stays there after the resize, so new lines keep showing.
  const bool atEnd = isAtEnd();
  updateScrollRange();
  if (atEnd) scrollToEnd();
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics = fontMetrics();
  const int spacing = metrics.lineSpacing();
  const int first = firstVisibleLine();
  // One line more than fits is drawn, so a partly visible bottom line still appears.
  const int count = std::min(lineCount() - first, visibleLineCapacity() + 1);
  const int x = 4 - horizontalScrollBar()->value();
  int widest = widestSeen_;
  for (int i = 0; i < count; ++i) {
    const QString& text = line(first + i);
    painter.drawText(x, i * spacing + metrics.ascent() + 2, text);
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  // The width is only known while painting, so the horizontal range is updated afterwards by a
  // queued call rather than inside the paint event.
  if (widest != widestSeen_) {
    widestSeen_ = widest;
    QMetaObject::invokeMethod(this, [this] { updateScrollRange(); }, Qt::QueuedConnection);
  }
}

void LogView::copyAll() const { QApplication::clipboard()->setText(lines().join('\n')); }

void LogView::keyPressEvent(QKeyEvent* event) {
  // Copy and Select All both copy the whole log, since the view has no selection.
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
    copyAll();
    return;
  }
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Home: bar->setValue(0); return;
    case Qt::Key_End: bar->setValue(bar->maximum()); return;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(tr("Copy all"), this, [this] { copyAll(); });
  menu.exec(event->globalPos());
}
