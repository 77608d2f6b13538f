#pragma once
// Where a window goes on the screen, frame included. A window system draws a title bar and
// borders (the frame) around a window's own area; the player must see the whole frame, or
// the window cannot be moved. All rectangles are in screen pixels.
namespace marrowen {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int right() const { return x + width; }  // one past the last column
  int bottom() const { return y + height; }
  bool operator==(const ScreenRect&) const = default;
};

// What the frame adds on each side of a window's own area.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const FrameMargins&) const = default;
};

// A frame moved as little as possible to lie whole within `area`. A frame larger than the
// area keeps its top left corner (title bar and close button) in it.
ScreenRect fitInto(ScreenRect frame, ScreenRect area);

// The top left of a frame of `size` beside `owner`'s frame: right of it, else left of
// it, else as close to the right as `area` allows.
ScreenPoint besidePlace(ScreenRect owner, ScreenSize size, ScreenRect area);

// Where the window's own area (of `inner` size) goes so that its frame starts as near to
// `wantedFrame` as the area allows and lies whole within it.
ScreenPoint innerPlace(ScreenPoint wantedFrame, ScreenSize inner, FrameMargins margins, ScreenRect area);

}  // namespace marrowen
