// Windows placed with their frames on the screen: the title bar above a window's own area
// counts, so a window asked for at the top edge comes down by the title bar's height.
#include <gtest/gtest.h>

#include "core/window_fit.h"

namespace marrowen {

// Found by the test's messages next to ScreenPoint.
void PrintTo(ScreenPoint p, std::ostream* out) { *out << p.x << "," << p.y; }

namespace {

// A 1366 x 768 screen whose panel takes the top 24 rows, and a second screen right of it.
constexpr ScreenRect kScreen{0, 24, 1366, 744};
constexpr ScreenRect kSecondScreen{1366, 0, 1920, 1080};
constexpr FrameMargins kTitled{4, 30, 4, 4};

TEST(WindowFitTest, TheFrameLiesWholeOnTheAvailableArea) {
  struct Case {
    const char* what;
    ScreenPoint wantedFrame;
    ScreenSize inner;
    FrameMargins margins;
    ScreenRect area;
    ScreenPoint innerAt;
  };
  const Case cases[] = {
      {"room enough: the frame where wanted", {100, 100}, {300, 200}, kTitled, kScreen, {104, 130}},
      {"no frame", {100, 100}, {300, 200}, {}, kScreen, {100, 100}},
      {"at the top edge: the title bar below the screen's panel", {1075, 0}, {506, 652}, kTitled, kScreen, {856, 54}},
      {"above the screen", {200, -500}, {300, 200}, kTitled, kScreen, {204, 54}},
      {"left of the screen", {-80, 300}, {300, 200}, kTitled, kScreen, {4, 330}},
      {"past the bottom: the bottom border counts", {100, 700}, {300, 200}, kTitled, kScreen, {104, 564}},
      {"exactly fitting the width", {0, 24}, {1358, 200}, kTitled, kScreen, {4, 54}},
      {"taller than the screen: the title bar stays on it", {100, 100}, {300, 900}, kTitled, kScreen, {104, 54}},
      {"wider than the screen: its left end and title bar stay on it", {100, 100}, {1500, 200}, kTitled, kScreen,
       {4, 130}},
      {"on the second screen", {3000, 1000}, {300, 200}, kTitled, kSecondScreen, {2982, 876}},
      {"kept on the second screen, not pulled to the first", {1400, 10}, {300, 200}, kTitled, kSecondScreen,
       {1404, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(innerPlace(c.wantedFrame, c.inner, c.margins, c.area), c.innerAt) << c.what;
}

TEST(WindowFitTest, APanelGoesBesideItsOwnerAndStaysOnTheScreen) {
  struct Case {
    const char* what;
    ScreenRect owner;
    ScreenSize size;
    ScreenPoint at;
  };
  const Case cases[] = {
      {"right of the owner, touching it", {37, 31, 456, 305}, {512, 520}, {493, 31}},
      {"the owner grew: still right of it", {37, 31, 611, 396}, {694, 603}, {648, 31}},
      {"no room right: left of the owner", {800, 31, 456, 305}, {512, 520}, {288, 31}},
      {"no room either side: as far right as the screen allows", {400, 31, 600, 305}, {700, 520}, {666, 31}},
      {"too low: moved up onto the screen", {37, 500, 456, 305}, {512, 520}, {493, 248}},
  };
  for (const Case& c : cases) EXPECT_EQ(besidePlace(c.owner, c.size, kScreen), c.at) << c.what;
}

}  // namespace
}  // namespace marrowen
