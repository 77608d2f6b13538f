/*
 * Clamps window frames into a screen area; the two placement functions build a frame rectangle,
 * pass it through fitInto and return its corner.
 */
#include "core/window_fit.h"

namespace marrowen {

ScreenRect fitInto(ScreenRect frame, ScreenRect area) {
  if (frame.right() > area.right()) frame.x = area.right() - frame.width;
  if (frame.bottom() > area.bottom()) frame.y = area.bottom() - frame.height;
  // Left and top are clamped last so they win: in an area 0..100, a frame at x 50 with width 150
  // first moves to -50, then back to 0.
  if (frame.x < area.x) frame.x = area.x;
  if (frame.y < area.y) frame.y = area.y;
  return frame;
}

ScreenPoint besidePlace(ScreenRect owner, ScreenSize size, ScreenRect area) {
  const ScreenRect right{owner.right(), owner.y, size.width, size.height};
  if (right.right() <= area.right()) {
    const ScreenRect r = fitInto(right, area);
    return {r.x, r.y};
  }
  const ScreenRect left{owner.x - size.width, owner.y, size.width, size.height};
  // A left place that would start off the area falls back to the right one, which fitInto then
  // pulls left over the owner.
  const ScreenRect r = fitInto(left.x >= area.x ? left : right, area);
  return {r.x, r.y};
}

ScreenPoint innerPlace(ScreenPoint wantedFrame, ScreenSize inner, FrameMargins margins, ScreenRect area) {
  const ScreenRect frame{wantedFrame.x, wantedFrame.y, inner.width + margins.left + margins.right,
                         inner.height + margins.top + margins.bottom};
  const ScreenRect placed = fitInto(frame, area);
  return {placed.x + margins.left, placed.y + margins.top};
}

}  // namespace marrowen
