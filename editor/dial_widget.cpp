#include "editor/dial_widget.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/parameter_model.h"

using marrowen::angleToPosition;
using marrowen::kDialEndAngle;
using marrowen::kDialRestAngle;
using marrowen::kDialTravel;
using marrowen::positionToAngle;

DialWidget::DialWidget(QWidget* parent) : QAbstractSlider(parent) {
  setRange(-179, 180);
  setSingleStep(1);
  setPageStep(10);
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

void DialWidget::turnBy(int degrees) {
  // From the dead zone a turn starts at the nearest end; turns stop at both ends.
  setAngle(positionToAngle(angleToPosition(angle()) + degrees));
}

void DialWidget::pointAt(const QPointF& position) {
  const QPointF centre = dialSquare().center();
  const double dx = position.x() - centre.x();
  const double dy = centre.y() - position.y();  // screen y grows downwards
  if (std::hypot(dx, dy) < 2.0) return;
  setAngle(static_cast<int>(std::lround(qRadiansToDegrees(std::atan2(dy, dx)))));
}

void DialWidget::mousePressEvent(QMouseEvent* event) {
  if (indicator_ || event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
  setSliderDown(true);
  pointAt(event->position());
  event->accept();
}

void DialWidget::mouseMoveEvent(QMouseEvent* event) {
  if (indicator_ || !(event->buttons() & Qt::LeftButton)) return;
  pointAt(event->position());
  event->accept();
}

void DialWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (indicator_ || event->button() != Qt::LeftButton) return;
  openLevelEntry();
  event->accept();
}

void DialWidget::keyPressEvent(QKeyEvent* event) {
  if (indicator_) return QAbstractSlider::keyPressEvent(event);
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: fine ? emit levelStepped(1) : turnBy(singleStep()); break;
    case Qt::Key_Down:
    case Qt::Key_Left: fine ? emit levelStepped(-1) : turnBy(-singleStep()); break;
    case Qt::Key_PageUp: turnBy(pageStep()); break;
    case Qt::Key_PageDown: turnBy(-pageStep()); break;
    case Qt::Key_Home: setAngle(kDialRestAngle); break;
    case Qt::Key_End: setAngle(kDialEndAngle); break;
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
  const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  if (steps != 0) {
    if (event->modifiers() & Qt::ShiftModifier)
      emit levelStepped(steps);
    else
      turnBy(steps * 3);
  }
  event->accept();
}

void DialWidget::openLevelEntry() {
  if (indicator_ || !isEnabled()) return;
  if (!entry_) {
    entry_ = new QLineEdit(this);
    entry_->setObjectName(QStringLiteral("levelEntry"));
    entry_->setAccessibleName(accessibleName() + QStringLiteral(" level"));
    entry_->setAlignment(Qt::AlignCenter);
    entry_->installEventFilter(this);
  }
  entry_->setValidator(new QIntValidator(0, maxLevel_, entry_));
  entry_->setToolTip(QStringLiteral("Type a level from 0 to %1 and press Enter; Esc keeps the dial as it is").arg(maxLevel_));
  entry_->setText(QString::number(level_));
  const int h = std::min(height(), entry_->sizeHint().height());
  entry_->setGeometry(0, height() - h, width(), h);
  entry_->show();
  entry_->selectAll();
  entry_->setFocus();
}

void DialWidget::closeLevelEntry(bool take) {
  if (!entry_ || !entry_->isVisible()) return;
  bool ok = false;
  const int level = entry_->text().toInt(&ok);
  entry_->hide();
  setFocus();
  if (take && ok && level >= 0 && level <= maxLevel_) emit levelEntered(level);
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
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(accent, 1, Qt::DotLine));
      p.drawEllipse(c, r, r);
    }
  }
  // The value, under the dial in the window's own text colour.
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(0, height() - textHeight(), width(), textHeight()), Qt::AlignCenter, valueText_);
}
