#pragma once
#include "editing/effects/fast_bmp.h"

namespace effects {

// Mirrors, rotation and resizing. Empty pictures are left alone.

// Swaps pixel x with pixel width - 1 - x in every row.
void MirrorLeftRight(TFastBMP& bmp);
// Swaps row y with row height - 1 - y.
void MirrorTopBottom(TFastBMP& bmp);

// Turns `source` by `angle` degrees into `destination` around (cx, cy), the
// destination's centre: each destination pixel takes the source pixel its
// centre maps to, when there is one, and is left as it was otherwise.
// Rounding is to the nearest integer, halves to even.
void RotateInto(const TFastBMP& source, TFastBMP& destination, int cx, double angle, int cy);

// Fills all of `destination` (which keeps its size) from `source`. When
// both scale factors are at least 1 each source pixel is repeated; otherwise
// the source is stepped through in 16.16 fixed point.
void ResizeNearest(const TFastBMP& source, TFastBMP& destination);
// Bilinear in 17.15 fixed point; equal sizes are copied and a source one
// pixel wide goes to ResizeNearest. Neighbours past the last row or column
// are clamped to it (they then carry no weight).
void ResizeBilinear(const TFastBMP& source, TFastBMP& destination);

}  // namespace effects
