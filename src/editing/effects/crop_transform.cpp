#include "editing/effects/crop_transform.h"

#include <algorithm>

#include "editing/effects/geometry_effects.h"

namespace effects {

void ApplyCropTransform(TFastBMP& frame, bool flip_horizontal, bool flip_vertical, int rotation) {
  if (frame.IsEmpty()) return;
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

}  // namespace effects
