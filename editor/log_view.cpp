#include "editor/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(mono);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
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

void LogView::appendLine(const QString& line) {
  lines_.push_back(line);
  if (lines_.size() > static_cast<std::size_t>(kMaxLines)) {
    lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 10);
  }
  updateScrollRange();
  viewport()->update();
}

void LogView::clear() {
  lines_.clear();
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

int LogView::visibleLineCapacity() const {
  const int spacing = std::max(1, fontMetrics().lineSpacing());
  return std::max(1, viewport()->height() / spacing);
}

void LogView::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(visibleLineCapacity());
  bar->setRange(0, std::max(0, lineCount() - visibleLineCapacity()));
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setPageStep(viewport()->width());
  hbar->setRange(0, std::max(0, widestSeen_ - viewport()->width() + 8));
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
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
  const int count = std::min(lineCount() - first, visibleLineCapacity() + 1);
  const int x = 4 - horizontalScrollBar()->value();
  int widest = widestSeen_;
  for (int i = 0; i < count; ++i) {
    const QString& text = line(first + i);
    painter.drawText(x, i * spacing + metrics.ascent() + 2, text);
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  if (widest != widestSeen_) {
    widestSeen_ = widest;
    QMetaObject::invokeMethod(this, [this] { updateScrollRange(); }, Qt::QueuedConnection);
  }
}

void LogView::copyAll() const { QApplication::clipboard()->setText(lines().join('\n')); }

void LogView::keyPressEvent(QKeyEvent* event) {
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
