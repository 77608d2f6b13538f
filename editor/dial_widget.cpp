#include "editor/dial_widget.h"

#include <QKeyEvent>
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

QString DialWidget::levelText() const {
  if (levelText_) return levelText_(angle());
  return QString::number(angleToPosition(angle()) * 100 / kDialTravel);
}

void DialWidget::turnBy(int degrees) {
  // From the dead zone a turn starts at the nearest end; turns stop at both ends.
  setAngle(positionToAngle(angleToPosition(angle()) + degrees));
}

void DialWidget::pointAt(const QPointF& position) {
  const QPointF centre = QRectF(rect()).center();
  const double dx = position.x() - centre.x();
  const double dy = centre.y() - position.y();  // screen y grows downwards
  if (std::hypot(dx, dy) < 2.0) return;
  setAngle(static_cast<int>(std::lround(qRadiansToDegrees(std::atan2(dy, dx)))));
}

void DialWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
  setSliderDown(true);
  pointAt(event->position());
  event->accept();
}

void DialWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  pointAt(event->position());
  event->accept();
}

void DialWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: turnBy(singleStep()); break;
    case Qt::Key_Down:
    case Qt::Key_Left: turnBy(-singleStep()); break;
    case Qt::Key_PageUp: turnBy(pageStep()); break;
    case Qt::Key_PageDown: turnBy(-pageStep()); break;
    case Qt::Key_Home: setAngle(kDialRestAngle); break;
    case Qt::Key_End: setAngle(kDialEndAngle); break;
    default: return QAbstractSlider::keyPressEvent(event);
  }
  event->accept();
}

void DialWidget::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) turnBy(steps * 3);
  event->accept();
}

void DialWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height()) - 4.0;
  const QRectF outer(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  const QPointF c = outer.center();
  const double r = side / 2;
  // The palette of the current state: a display-only (disabled) dial still shows its level
  // and pointer in the look's colours for that state, which stay readable on the knob.
  const QPalette& pal = palette();
  const bool on = isEnabled();

  // Scale: ticks along the travel.
  p.setPen(QPen(pal.color(QPalette::WindowText), 1.2));
  for (int t = 0; t <= kDialTravel; t += 27) {
    const double a = qDegreesToRadians(static_cast<double>(kDialRestAngle - t));
    const QPointF dir(std::cos(a), -std::sin(a));
    p.drawLine(c + dir * (r * 0.86), c + dir * r);
  }
  // Knob.
  const double kr = r * 0.72;
  QRadialGradient g(c - QPointF(kr / 3, kr / 3), kr * 1.6);
  g.setColorAt(0, pal.color(QPalette::Button).lighter(135));
  g.setColorAt(1, pal.color(QPalette::Button).darker(150));
  p.setBrush(g);
  p.setPen(QPen(pal.color(QPalette::Shadow), 1));
  p.drawEllipse(c, kr, kr);
  // Pointer.
  const double a = qDegreesToRadians(static_cast<double>(angle()));
  const QPointF dir(std::cos(a), -std::sin(a));
  const QColor pointer = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::ButtonText);
  p.setPen(QPen(pointer, std::max(2.0, r * 0.09), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + dir * (kr * 0.6), c + dir * (kr * 0.95));  // clear of the level text
  // Level.
  QFont f = font();
  f.setPixelSize(std::max(8, static_cast<int>(kr * 0.42)));
  p.setFont(f);
  p.setPen(pal.color(QPalette::ButtonText));
  p.drawText(QRectF(c.x() - kr, c.y() + kr * 0.05, 2 * kr, kr * 0.8), Qt::AlignCenter, levelText());
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawEllipse(c, r, r);
  }
}
