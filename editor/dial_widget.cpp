#include "editor/dial_widget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/parameter_model.h"

using marrowen::angleToPosition;
using marrowen::kDialRestAngle;
using marrowen::kDialTravel;

DialWidget::DialWidget(QWidget* parent) : QAbstractSlider(parent) {
  setRange(-179, 180);
  setValue(kDialRestAngle);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DialWidget::setAngle(int angle) { setValue(marrowen::normalizeDialAngle(angle)); }

void DialWidget::setIndicator(bool indicator) {
  indicator_ = indicator;
  setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
  update();
}

void DialWidget::showValue(const QString& text, int level) {
  valueText_ = text;
  level_ = level;
  update();
}

int DialWidget::textHeight() const { return fontMetrics().height() + 2; }

QSize DialWidget::sizeHint() const { return {std::max(64, fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8), 64 + textHeight()}; }

QSize DialWidget::minimumSizeHint() const {
  return {std::max(48, fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 4), 48 + textHeight()};
}

QRectF DialWidget::dialSquare() const {
  const QRectF area(0, 0, width(), height() - textHeight());
  const double side = std::max(8.0, std::min(area.width(), area.height()) - 4.0);
  return {area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}

QPointF DialWidget::centre() const { return dialSquare().center(); }

void DialWidget::choose(int level) {
  level = std::clamp(level, 0, maxLevel_);
  if (level != level_) emit levelChosen(level);
}

void DialWidget::stepBy(int steps) { choose(level_ + steps); }

void DialWidget::mousePressEvent(QMouseEvent* event) {
  if (indicator_ || event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
  // A press only takes hold: the level moves when the mouse does.
  dragging_ = true;
  dragFine_ = event->modifiers() & Qt::ShiftModifier;
  anchorY_ = lastY_ = event->position().y();
  anchorLevel_ = dragLevel_ = level_;
  setSliderDown(true);
  event->accept();
}

void DialWidget::mouseMoveEvent(QMouseEvent* event) {
  if (indicator_ || !dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const double y = event->position().y();
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  if (fine != dragFine_) {
    // Pressing or letting go of Shift mid-drag goes on from where the dial is.
    dragFine_ = fine;
    anchorY_ = lastY_;
    anchorLevel_ = dragLevel_;
  }
  lastY_ = y;
  const double perPixel = fine ? double(kLevelsPerPixel) / kFineFactor : double(kLevelsPerPixel);
  long wanted = anchorLevel_ + std::lround((anchorY_ - y) * perPixel);  // up is more
  if (wanted < 0 || wanted > maxLevel_) {
    // Past an end the drag holds there, so turning back moves at once.
    wanted = std::clamp<long>(wanted, 0, maxLevel_);
    anchorY_ = y;
    anchorLevel_ = static_cast<int>(wanted);
  }
  if (wanted != dragLevel_) {
    dragLevel_ = static_cast<int>(wanted);
    choose(dragLevel_);
  }
  event->accept();
}

void DialWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (indicator_ || event->button() != Qt::LeftButton) return QAbstractSlider::mouseReleaseEvent(event);
  dragging_ = false;
  setSliderDown(false);
  event->accept();
}

void DialWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (indicator_ || event->button() != Qt::LeftButton) return;
  openLevelEntry();
  event->accept();
}

void DialWidget::keyPressEvent(QKeyEvent* event) {
  if (indicator_) return QAbstractSlider::keyPressEvent(event);
  const int step = event->modifiers() & Qt::ShiftModifier ? kKeyStep / kFineFactor : kKeyStep;
  const int page = event->modifiers() & Qt::ShiftModifier ? kPageStep / kFineFactor : kPageStep;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: stepBy(step); break;
    case Qt::Key_Down:
    case Qt::Key_Left: stepBy(-step); break;
    case Qt::Key_PageUp: stepBy(page); break;
    case Qt::Key_PageDown: stepBy(-page); break;
    case Qt::Key_Home: choose(0); break;
    case Qt::Key_End: choose(maxLevel_); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2: openLevelEntry(); break;
    default: return QAbstractSlider::keyPressEvent(event);
  }
  event->accept();
}

void DialWidget::wheelEvent(QWheelEvent* event) {
  if (indicator_) return event->ignore();
  // Some systems turn a Shift+wheel into a sideways scroll.
  const QPoint delta = event->angleDelta();
  wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  if (notches != 0)
    stepBy(notches * (event->modifiers() & Qt::ShiftModifier ? kWheelStep / kFineFactor : kWheelStep));
  event->accept();
}

void DialWidget::openLevelEntry() {
  if (indicator_ || !isEnabled()) return;
  if (!entry_) {
    entry_ = new QLineEdit(this);
    entry_->setObjectName(QStringLiteral("levelEntry"));
    entry_->setAccessibleName(accessibleName() + QStringLiteral(" level"));
    entry_->setAlignment(Qt::AlignCenter);
    entry_->setMaxLength(6);
    entry_->installEventFilter(this);
    // A note beside the field, not clipped by the dial: why a typed level was refused.
    entryNote_ = new QLabel(this, Qt::ToolTip);
    entryNote_->setObjectName(QStringLiteral("levelEntryNote"));
    entryNote_->setForegroundRole(QPalette::ToolTipText);
    entryNote_->setBackgroundRole(QPalette::ToolTipBase);
    entryNote_->setAutoFillBackground(true);
    entryNote_->setMargin(3);
  }
  entry_->setToolTip(QStringLiteral("Type a level from 0 to %1 and press Enter; Esc keeps the dial as it is").arg(maxLevel_));
  entry_->setText(QString::number(level_));
  const int h = std::min(height(), entry_->sizeHint().height());
  entry_->setGeometry(0, height() - h, width(), h);
  entry_->show();
  entry_->selectAll();
  entry_->setFocus();
}

void DialWidget::closeLevelEntry(bool take) {
  if (!entry_ || entry_->isHidden()) return;
  bool ok = false;
  const int level = entry_->text().trimmed().toInt(&ok);
  if (take && !(ok && level >= 0 && level <= maxLevel_)) {
    // Refused with a word; the field stays open for another try.
    entryNote_->setText(QStringLiteral("Out of range: type a level from 0 to %1").arg(maxLevel_));
    entryNote_->adjustSize();
    entryNote_->move(entry_->mapToGlobal(QPoint(0, entry_->height())));
    entryNote_->show();
    entry_->selectAll();
    return;
  }
  entryNote_->hide();
  entry_->hide();
  setFocus();
  if (take) choose(level);
}

bool DialWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        closeLevelEntry(true);
        return true;
      }
      if (key == Qt::Key_Escape) {
        closeLevelEntry(false);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      closeLevelEntry(false);
    }
  }
  return QAbstractSlider::eventFilter(watched, event);
}

void DialWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The look's own background for dials, so the value is written on the colour the look
  // chose for it and not on whatever lies behind.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF square = dialSquare();
  const QPointF c = square.center();
  const double r = square.width() / 2;
  const QPalette& pal = palette();
  // Colours of the active group: an indicator is disabled but must stay readable.
  const QColor ink = pal.color(QPalette::Active, QPalette::WindowText);
  const QColor accent = pal.color(QPalette::Active, QPalette::Highlight);
  const double position = angleToPosition(angle());

  // The travel as an arc, and the part up to the value drawn strong. Qt's arcs count
  // sixteenths of a degree counter-clockwise from 3 o'clock; the travel runs clockwise.
  const QRectF ring(c - QPointF(r * 0.86, r * 0.86), QSizeF(r * 1.72, r * 1.72));
  const double ringWidth = std::max(2.0, r * 0.12);
  QColor track = ink;
  track.setAlphaF(0.25);
  p.setPen(QPen(track, ringWidth, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(ring, kDialRestAngle * 16, -kDialTravel * 16);
  p.setPen(QPen(indicator_ ? ink : accent, ringWidth, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(ring, kDialRestAngle * 16, static_cast<int>(-position * 16));

  const double a = qDegreesToRadians(static_cast<double>(angle()));
  const QPointF dir(std::cos(a), -std::sin(a));
  if (indicator_) {
    // A gauge: a thin needle, nothing to grab.
    p.setPen(QPen(ink, std::max(1.5, r * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (r * 0.2), c + dir * (r * 0.75));
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.07, r * 0.07);
  } else {
    // A knob with a grip line to turn.
    const double kr = r * 0.62;
    QRadialGradient g(c - QPointF(kr / 3, kr / 3), kr * 1.6);
    g.setColorAt(0, pal.color(QPalette::Button).lighter(135));
    g.setColorAt(1, pal.color(QPalette::Button).darker(150));
    p.setBrush(g);
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.drawEllipse(c, kr, kr);
    p.setPen(QPen(pal.color(QPalette::Active, QPalette::ButtonText), std::max(2.0, r * 0.08), Qt::SolidLine,
                  Qt::RoundCap));
    p.drawLine(c + dir * (kr * 0.25), c + dir * (kr * 0.9));
    if (hasFocus()) {
      // Keyboard focus: a solid ring around the whole dial, plain to see in every look.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(accent, std::max(2.0, r * 0.06)));
      p.drawEllipse(c, r - 1, r - 1);
    }
  }
  // The value, under the dial in the window's own text colour.
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(0, height() - textHeight(), width(), textHeight()), Qt::AlignCenter, valueText_);
}
