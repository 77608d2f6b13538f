// Turning a dial by keys, wheel and mouse, as a player does.
#include "editor/dial_widget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "core/parameter_model.h"

namespace {

using marrowen::angleToPosition;

struct DialOnScreen {
  DialWidget dial;
  DialOnScreen() {
    dial.resize(dial.sizeHint());
    dial.show();
  }
  int position() const { return angleToPosition(dial.angle()); }
  void wheel(int notches) {
    const QPointF at(32, 32);
    QWheelEvent event(at, dial.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dial, &event);
  }
};

TEST(DialWidget, KeysTurnAlongTheTravelAndStopAtBothEnds) {
  struct Case {
    const char* name;
    int startAngle;
    Qt::Key key;
    int repeat;
    int expectedAngle;
  } cases[] = {
      {"right from rest", -135, Qt::Key_Right, 1, -136},
      {"left at rest stays", -135, Qt::Key_Left, 3, -135},
      {"right across the bottom of the circle", -179, Qt::Key_Right, 1, 179},
      {"and on past it", -179, Qt::Key_Right, 3, 177},
      {"left back across it", 179, Qt::Key_Left, 1, -179},
      {"right at the end stays", -45, Qt::Key_Up, 2, -45},
      {"page up is ten degrees", 90, Qt::Key_PageUp, 1, 80},
      {"page down near rest stops at rest", -130, Qt::Key_PageDown, 1, -135},
      {"home", 0, Qt::Key_Home, 1, -135},
      {"end", 0, Qt::Key_End, 1, -45},
      {"from the dead zone near rest", -100, Qt::Key_Right, 1, -136},
      {"from the dead zone near the end", -60, Qt::Key_Left, 1, -44},
  };
  for (const Case& c : cases) {
    DialOnScreen on;
    on.dial.setAngle(c.startAngle);
    for (int i = 0; i < c.repeat; ++i) QTest::keyClick(&on.dial, c.key);
    EXPECT_EQ(on.dial.angle(), c.expectedAngle) << c.name;
  }
}

TEST(DialWidget, EveryRightKeyMovesOnePositionUntilTheEnd) {
  DialOnScreen on;
  on.dial.setAngle(marrowen::kDialRestAngle);
  QSignalSpy changes(&on.dial, &QAbstractSlider::valueChanged);
  for (int step = 1; step <= marrowen::kDialTravel; ++step) {
    QTest::keyClick(&on.dial, Qt::Key_Right);
    ASSERT_EQ(on.position(), step) << "stuck at angle " << on.dial.angle();
  }
  EXPECT_EQ(changes.count(), marrowen::kDialTravel);
}

TEST(DialWidget, WheelTurnsThreePositionsPerNotchWithinTheTravel) {
  DialOnScreen on;
  on.dial.setAngle(90);
  const int start = on.position();
  on.wheel(2);
  EXPECT_EQ(on.position(), start + 6);
  on.wheel(-4);
  EXPECT_EQ(on.position(), start - 6);
  on.dial.setAngle(-44);
  on.wheel(5);
  EXPECT_EQ(on.dial.angle(), marrowen::kDialEndAngle);
}

TEST(DialWidget, ClickAndDragPointTheDialAtTheMouse) {
  DialOnScreen on;
  auto move = [&](QPointF to, Qt::MouseButtons held) {
    QMouseEvent event(QEvent::MouseMove, to, on.dial.mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&on.dial, &event);
  };
  const QPointF c = on.dial.centre();
  QTest::mousePress(&on.dial, Qt::LeftButton, Qt::NoModifier, (c + QPointF(0, -20)).toPoint());  // straight up
  EXPECT_EQ(on.dial.angle(), 90);
  move(c + QPointF(20, 0), Qt::LeftButton);  // dragged to the right
  EXPECT_EQ(on.dial.angle(), 0);
  QTest::mouseRelease(&on.dial, Qt::LeftButton, Qt::NoModifier, (c + QPointF(20, 0)).toPoint());
  move(c + QPointF(0, 20), Qt::NoButton);  // a move without a held button turns nothing
  EXPECT_EQ(on.dial.angle(), 0);
}

}  // namespace
