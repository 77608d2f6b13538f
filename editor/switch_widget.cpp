/*
 * Draws a checkable button in one of two modes. The normal mode is a rounded track with a sliding
 * thumb and an ON/OFF label. The indicator mode is a disabled lamp with the state written beside
 * it. setIndicator switches the mode, focus and enabled state, then asks for a new size, because
 * sizeHint widens the widget to fit the indicator's text.
 */
#include "editor/switch_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <QStyle>
#include <QStyleOption>

SwitchWidget::SwitchWidget(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchWidget::sizeHint() const {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // At least 24 pixels high; a taller bold font adds 6 pixels of room, so a font height of 20
  // gives 26.
  const int height = std::max(24, metrics.height() + 6);
  // The indicator: lamp (as high as the widget less 6), gaps of 3 and 4, the text and 4 to spare.
  const int indicatorWidth = 3 + (height - 6) + 4 + metrics.horizontalAdvance(QStringLiteral("OFF")) + 4;
  return {std::max(56, indicator_ ? indicatorWidth : 0), height};
}

void SwitchWidget::setIndicator(bool indicator) {
  indicator_ = indicator;
  setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
  // Disabling stops clicks and keyboard toggling; the indicator is painted with Active-group
  // colours, so the lamp does not look greyed out.
  setEnabled(!indicator);
  updateGeometry();
  update();
}

void SwitchWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  if (indicator_) {
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    // A lamp, lit when on, and the state written beside it in the window's text colour.
    const double d = height() - 6.0;
    const QRectF lamp(3, 3, d, d);
    p.setPen(QPen(pal.color(QPalette::Active, QPalette::WindowText), 1));
    p.setBrush(isChecked() ? pal.color(QPalette::Active, QPalette::Highlight) : QColor(Qt::transparent));
    p.drawEllipse(lamp);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(lamp.right() + 4, 0, width() - lamp.right() - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
               isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return;
  }
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = track.height() / 2;
  const bool on = isChecked();
  // Colours of the current state only, so a display-only (disabled) switch stays readable.
  const QColor fill = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button);
  p.setPen(QPen(pal.color(QPalette::Shadow), 1));
  p.setBrush(fill);
  p.drawRoundedRect(track, radius, radius);
  const double d = track.height() - 4;
  // The thumb sits 2 pixels inside the right end of the track when on and inside the left end when
  // off.
  const QRectF thumb(on ? track.right() - d - 2 : track.left() + 2, track.top() + 2, d, d);
  p.setBrush(on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
  p.drawEllipse(thumb);
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(std::max(8, static_cast<int>(track.height() * 0.45)));
  p.setFont(f);
  p.setPen(on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
  // The label fills the part of the track that the thumb leaves free.
  const QRectF label = on ? QRectF(track.left() + 4, track.top(), track.width() - d - 8, track.height())
                          : QRectF(thumb.right() + 2, track.top(), track.right() - thumb.right() - 6, track.height());
  p.drawText(label, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}
