#pragma once
// A rotary dial whose value is its pointer angle in whole degrees, in (-180, 180] with
// 90 pointing up. The travel runs clockwise from -135 (lower left) over the top to -45
// (lower right); the angles between are the dead zone. Turned by mouse drag, wheel and
// arrow keys; drawn as a knob with a pointer, a scale and the level it stands for.
#include <QAbstractSlider>
#include <functional>

class DialWidget final : public QAbstractSlider {
  Q_OBJECT
 public:
  explicit DialWidget(QWidget* parent = nullptr);

  int angle() const { return value(); }
  void setAngle(int angle);
  // The text shown in the knob for an angle (for example the level it sends).
  void setLevelText(std::function<QString(int angle)> text) { levelText_ = std::move(text); }
  QString levelText() const;

  QSize sizeHint() const override { return {64, 64}; }
  QSize minimumSizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void turnBy(int degrees);
  void pointAt(const QPointF& position);

  std::function<QString(int)> levelText_;
};
