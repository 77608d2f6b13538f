// A live dial as a player handles it: a press takes hold, a vertical drag moves the level
// relative to where it began, wheel and keys step, Shift is fine, a typed level is
// checked. The dial only asks for levels; it moves when its owner shows the level.
#include "editor/dial_widget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "core/parameter_model.h"

namespace {

// A dial whose owner accepts every level asked for, as the panel does for a free parameter.
struct DialOnScreen {
  // The dial is a direct member, so it lives exactly as long as this helper.
  DialWidget dial;
  // Every level the dial asks for, in order.
  std::vector<int> asked;
  explicit DialOnScreen(int level) {
    dial.resize(dial.sizeHint());
    // Showing each asked level back is the only way the dial's level moves here, since the dial
    // only asks.
    QObject::connect(&dial, &DialWidget::levelChosen, [this](int l) {
      asked.push_back(l);
      dial.showValue(QString::number(l), l);
    });
    dial.showValue(QString::number(level), level);
    dial.show();
  }
  void move(QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton) {
    // A move event with no button changing, but with `held` still pressed. With the left button
    // held this counts as a drag; with NoButton it does not.
    QMouseEvent event(QEvent::MouseMove, to, dial.mapToGlobal(to), Qt::NoButton, held, mods);
    QApplication::sendEvent(&dial, &event);
  }
  void wheel(int eighths, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF at = dial.centre();
    // The vertical angle delta is in eighths of a degree, so 120 is one wheel notch. The pixel
    // delta stays empty, like a mouse wheel.
    QWheelEvent event(at, dial.mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dial, &event);
  }
};

// A press and release without movement, at the centre or off it, must leave the level at 852 and
// ask for nothing.
TEST(DialWidget, APressOrAClickNeverAsksForALevel) {
  for (QPointF offset : {QPointF(0, 0), QPointF(20, 0), QPointF(0, -20), QPointF(-20, 10)}) {
    DialOnScreen on(852);
    const QPoint at = (on.dial.centre() + offset).toPoint();
    QTest::mousePress(&on.dial, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&on.dial, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(on.asked.empty()) << offset.x() << "," << offset.y();
    EXPECT_EQ(on.dial.level(), 852);
  }
}

TEST(DialWidget, AVerticalDragMovesRelativeToWhereItBegan) {
  // Normal drags move kLevelsPerPixel levels per pixel. With Shift held, a drag moves one level
  // per pixel.
  constexpr int k = DialWidget::kLevelsPerPixel;
  struct Case {
    const char* name;
    int start;
    std::vector<std::pair<double, bool>> moves;  // y offset from the press, Shift held
    std::vector<int> asked;
  } cases[] = {
      {"up 10 pixels", 500, {{-10, false}}, {500 + 10 * k}},
      {"down 10 pixels", 500, {{10, false}}, {500 - 10 * k}},
      {"sideways only", 500, {{0, false}}, {}},
      {"fine: one level per pixel", 500, {{-7, true}}, {507}},
      {"Shift pressed mid-drag goes on from there", 500, {{-5, false}, {-8, true}}, {500 + 5 * k, 503 + 5 * k}},
      {"past the top holds at the top", 1000, {{-20, false}}, {1023}},
      {"and turning back moves at once", 1000, {{-20, false}, {-19, false}}, {1023, 1023 - k}},
      {"past the bottom holds at zero", 8, {{40, false}, {39, false}}, {0, k}},
  };
  for (const Case& c : cases) {
    DialOnScreen on(c.start);
    const QPointF press = on.dial.centre();
    QTest::mousePress(&on.dial, Qt::LeftButton, Qt::NoModifier, press.toPoint());
    // A zero vertical offset is sent as a 15-pixel sideways move, which must ask for nothing.
    for (auto [dy, fine] : c.moves) on.move(press + QPointF(dy == 0 ? 15 : 0, dy), fine ? Qt::ShiftModifier : Qt::NoModifier);
    QTest::mouseRelease(&on.dial, Qt::LeftButton, Qt::NoModifier, press.toPoint());
    EXPECT_EQ(on.asked, c.asked) << c.name;
    on.asked.clear();
    // After the release, movement with no button held must not drag.
    on.move(press + QPointF(0, -30), Qt::NoModifier, Qt::NoButton);  // no button held: no drag
    EXPECT_TRUE(on.asked.empty()) << c.name;
  }
}

// Worked steps from these cases: an arrow key moves 4, Shift with an arrow moves 1, PageDown moves
// 64, and Home and End jump to 0 and 1023. A wheel notch moves 16, or 4 with Shift. Two
// half-notches of 60 eighths add up to one 16-level step, asked for once.
TEST(DialWidget, KeysAndWheelStepAndShiftIsFine) {
  struct Case {
    const char* name;
    int start;
    std::function<void(DialOnScreen&)> gesture;
    std::vector<int> asked;
  } cases[] = {
      {"up arrow", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Up); }, {504}},
      {"left arrow", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Left); }, {496}},
      {"Shift right", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Right, Qt::ShiftModifier); }, {501}},
      {"page down", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_PageDown); }, {436}},
      {"home", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Home); }, {0}},
      {"end", 500, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_End); }, {1023}},
      {"up at the top asks nothing", 1023, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Up); }, {}},
      {"down near zero stops at zero", 2, [](DialOnScreen& o) { QTest::keyClick(&o.dial, Qt::Key_Down); }, {0}},
      {"two wheel notches", 500, [](DialOnScreen& o) { o.wheel(240); }, {532}},
      {"Shift wheel notch back", 500, [](DialOnScreen& o) { o.wheel(-120, Qt::ShiftModifier); }, {496}},
      {"touchpad eighths add up to a notch", 500, [](DialOnScreen& o) { o.wheel(60); o.wheel(60); }, {516}},
  };
  for (const Case& c : cases) {
    DialOnScreen on(c.start);
    // Key events only reach the dial while it has focus.
    on.dial.setFocus();
    c.gesture(on);
    EXPECT_EQ(on.asked, c.asked) << c.name;
  }
}

// A double-click opens the level entry. Out-of-range, negative, non-numeric and empty text each
// keep the entry and its note visible. An accepted level hides both and is asked for exactly once.
TEST(DialWidget, ATypedLevelOutOfRangeIsRefusedWithAWord) {
  DialOnScreen on(300);
  QTest::mouseDClick(&on.dial, Qt::LeftButton, Qt::NoModifier, on.dial.centre().toPoint());
  auto* entry = on.dial.findChild<QLineEdit*>("levelEntry");
  auto* note = on.dial.findChild<QLabel*>("levelEntryNote");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(note, nullptr);
  for (const char* typed : {"1024", "-1", "abc", ""}) {
    entry->selectAll();
    QTest::keyClicks(entry, typed);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(entry->isVisible()) << typed;
    EXPECT_TRUE(note->isVisible()) << typed;
    EXPECT_EQ(note->text(), "Out of range: type a level from 0 to 1023") << typed;
  }
  entry->selectAll();
  QTest::keyClicks(entry, "1023");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_FALSE(entry->isVisible());
  EXPECT_FALSE(note->isVisible());
  EXPECT_EQ(on.asked, std::vector<int>{1023});
}

// The dial must look different when it holds keyboard focus. The window must be active first, or
// focus changes would not take effect.
TEST(DialWidget, KeyboardFocusIsDrawn) {
  QWidget window;
  auto* dial = new DialWidget(&window);
  auto* other = new QLineEdit(&window);
  dial->setGeometry(QRect(QPoint(0, 0), dial->sizeHint()));
  other->move(0, dial->height() + 4);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  const QImage without = dial->grab().toImage();
  // Backtab from the line edit moves focus back to the dial.
  QTest::keyClick(other, Qt::Key_Backtab);  // back to the dial, as a keyboard player goes
  ASSERT_TRUE(dial->hasFocus());
  EXPECT_NE(dial->grab().toImage(), without);
}

// An indicator ignores drags, keys, the wheel and double-clicks, and never creates a level entry.
TEST(DialWidget, AnIndicatorTakesNoGesture) {
  DialOnScreen on(500);
  on.dial.setIndicator(true);
  const QPointF c = on.dial.centre();
  QTest::mousePress(&on.dial, Qt::LeftButton, Qt::NoModifier, c.toPoint());
  on.move(c + QPointF(0, -30));
  QTest::mouseRelease(&on.dial, Qt::LeftButton, Qt::NoModifier, c.toPoint());
  QTest::keyClick(&on.dial, Qt::Key_Up);
  on.wheel(120);
  QTest::mouseDClick(&on.dial, Qt::LeftButton, Qt::NoModifier, c.toPoint());
  EXPECT_TRUE(on.asked.empty());
  EXPECT_EQ(on.dial.findChild<QLineEdit*>("levelEntry"), nullptr);
}

}  // namespace
