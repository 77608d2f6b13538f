#pragma once
// A rotary dial whose value is its pointer angle in whole degrees, in (-180, 180] with
// 90 pointing up. The travel runs clockwise from -135 (lower left) over the top to -45
// (lower right); the angles between are the dead zone. Its value is written under it.
//
// A live dial is drawn as a knob to grab: mouse drag, wheel and arrow keys turn it by
// degrees, Shift with an arrow or the wheel asks for one level more or less, and a
// double-click (or Enter) opens a field to type a level. An indicator shows a value
// only: no knob, no focus, no input.
#include <QAbstractSlider>

class QLineEdit;

class DialWidget final : public QAbstractSlider {
  Q_OBJECT
 public:
  explicit DialWidget(QWidget* parent = nullptr);

  int angle() const { return value(); }
  void setAngle(int angle);

  // An indicator cannot be turned or focused.
  void setIndicator(bool indicator);
  bool isIndicator() const { return indicator_; }

  // The text written under the dial and the level a typed entry starts from; the
  // highest level the entry accepts.
  void showValue(const QString& text, int level);
  void setMaxLevel(int maxLevel) { maxLevel_ = maxLevel; }
  QString valueText() const { return valueText_; }

  // Opens the field to type a level (a double-click does the same).
  void openLevelEntry();

  // The centre of the dial itself, above its value.
  QPointF centre() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // Shift with an arrow or the wheel: one level per step, up (+) or down (-).
  void levelStepped(int steps);
  // A level typed and confirmed with Enter.
  void levelEntered(int level);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void turnBy(int degrees);
  void pointAt(const QPointF& position);
  // The square the dial is drawn in, above the value text.
  QRectF dialSquare() const;
  int textHeight() const;
  void closeLevelEntry(bool take);

  bool indicator_ = false;
  QString valueText_;
  int level_ = 0;
  int maxLevel_ = 1023;
  QLineEdit* entry_ = nullptr;
};
