#include "editing/effects/crop_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editing/effects/geometry_detail.h"
#include "editing/effects/geometry_effects.h"

namespace effects {

namespace {

// The generic path: mirrors in place, then the rotation as the dialog does it.
void TransformInSteps(TFastBMP& frame, bool flip_horizontal, bool flip_vertical, int rotation) {
  if (flip_vertical) MirrorTopBottom(frame);
  if (flip_horizontal) MirrorLeftRight(frame);
  if (rotation == 0) return;
  const int w = frame.Width(), h = frame.Height();
  TFastBMP result(w, h);
  if (rotation % 180 != 0) {
    const int big = std::max(w, h), small = std::min(w, h);
    TFastBMP square(big, big);
    RotateInto(frame, square, big / 2, rotation, big / 2);
    TFastBMP fitted(small, small);
    ResizeBilinear(square, fitted);
    if (h < w)
      fitted.Draw(result, (w - h) / 2, 0);
    else
      fitted.Draw(result, 0, (h - w) / 2);
  } else {
    RotateInto(frame, result, w / 2, rotation, h / 2);
  }
  result.Draw(frame, 0, 0);
}

}  // namespace

void ApplyCropTransform(TFastBMP& frame, bool flip_horizontal, bool flip_vertical, int rotation) {
  if (frame.IsEmpty()) return;
  if (rotation == 0 || rotation % 90 != 0) {
    TransformInSteps(frame, flip_horizontal, flip_vertical, rotation);
    return;
  }
  // Quarter turns: the mirrors fold into the turn's pixel map, so the frame
  // is read once and never mirrored in place. cos and sin round exactly as
  // RotateInto rounds them.
  const double rad = -double(rotation) * std::numbers::pi / 180.0;
  const int c = int(std::lround(std::cos(rad))), s = int(std::lround(std::sin(rad)));
  const int w = frame.Width(), h = frame.Height();
  const int big = std::max(w, h), small = std::min(w, h);
  if (rotation % 180 == 0 || w == h) {
    // No rescale: the turn lands in a black picture of the frame's size.
    TFastBMP result(w, h);
    detail::CopyAxisMap(frame,
                        detail::Mirrored(detail::QuarterTurnMap(w, h, w, h, w / 2, h / 2, c, s),
                                         flip_horizontal, flip_vertical),
                        result);
    result.Draw(frame, 0, 0);
    return;
  }
  // The turned frame fills a rectangle of the black big x big square. The
  // square is never built: the resize reads its pixels through the turn's
  // map, and only the part of the scaled square whose neighbours reach into
  // the rectangle is interpolated; the rest of it is black anyway. Rows are
  // gathered while the result is written, so they are read from a copy.
  const detail::AxisMap turn = detail::Mirrored(
      detail::QuarterTurnMap(w, h, big, big, big / 2, big / 2, c, s), flip_horizontal, flip_vertical);
  int dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
  if (!turn.Empty()) {
    detail::BilinearReach(big, small, turn.x0, turn.x1, dx0, dx1);
    detail::BilinearReach(big, small, turn.y0, turn.y1, dy0, dy1);
  }
  if (dx0 >= dx1 || dy0 >= dy1) {
    frame.Clear();
    return;
  }
  const TFastBMP original(frame);
  frame.Clear();
  const int ox = (h < w ? (w - h) / 2 : 0) + dx0, oy = (h < w ? 0 : (h - w) / 2) + dy0;
  TFastBMP part(frame.Row(oy) + size_t(ox) * 3, dx1 - dx0, dy1 - dy0, frame.Stride());
  detail::MappedSource turned(original, turn);
  detail::BilinearPart(turned, big, big, part, small, small, dx0, dx1, dy0, dy1);
}

}  // namespace effects
