#pragma once
// A rotary dial whose value is its pointer angle in whole degrees, in (-180, 180] with
// 90 pointing up. The travel runs clockwise from -135 (lower left) over the top to -45
// (lower right); the angles between are the dead zone. Its value is written under it.
//
// A live dial is a knob to grab, as in audio plugins: a press never changes it; a
// vertical drag moves its level relative to where the drag began (up is more), the
// wheel and the arrow keys step, Shift makes every gesture fine, and a double-click (or
// Enter) opens a field to type a level. Gestures only ask for a level (levelChosen);
// the dial moves when its owner shows the level it keeps, so it rests exactly there.
// An indicator shows a value only: no knob, no focus, no input.
#include <QAbstractSlider>

class QLabel;
class QLineEdit;

class DialWidget final : public QAbstractSlider {
  Q_OBJECT
 public:
  // A vertical drag moves this many levels per pixel; with Shift, one level per pixel.
  static constexpr int kLevelsPerPixel = 4;
  static constexpr int kFineFactor = 4;
  // Steps of one arrow key and one wheel notch; each is divided by kFineFactor with Shift.
  static constexpr int kKeyStep = 4;
  static constexpr int kWheelStep = 16;
  static constexpr int kPageStep = 64;

  explicit DialWidget(QWidget* parent = nullptr);

  int angle() const { return value(); }
  void setAngle(int angle);

  // An indicator cannot be turned or focused.
  void setIndicator(bool indicator);
  bool isIndicator() const { return indicator_; }

  // The text written under the dial and the level gestures start from; the highest
  // level a gesture or a typed entry reaches.
  void showValue(const QString& text, int level);
  void setMaxLevel(int maxLevel) { maxLevel_ = maxLevel; }
  int level() const { return level_; }
  QString valueText() const { return valueText_; }

  // Opens the field to type a level (a double-click does the same).
  void openLevelEntry();

  // The centre of the dial itself, above its value.
  QPointF centre() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The player asks for this level (within 0..maxLevel, different from the shown one).
  void levelChosen(int level);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Asks for the shown level moved by steps, within 0..maxLevel.
  void stepBy(int steps);
  void choose(int level);
  // The square the dial is drawn in, above the value text.
  QRectF dialSquare() const;
  int textHeight() const;
  void closeLevelEntry(bool take);

  bool indicator_ = false;
  QString valueText_;
  int level_ = 0;
  int maxLevel_ = 1023;
  // A drag: where it (or its last change of Shift) began, and the level asked for last.
  bool dragging_ = false;
  bool dragFine_ = false;
  double anchorY_ = 0;
  double lastY_ = 0;
  int anchorLevel_ = 0;
  int dragLevel_ = 0;
  // Eighths of a degree of wheel turn not yet a whole notch (touchpads send small ones).
  int wheelRest_ = 0;
  QLineEdit* entry_ = nullptr;
  QLabel* entryNote_ = nullptr;
};
