#pragma once
#include "editing/effects/fast_bmp.h"

namespace effects {

// The crop dialog's flips and rotation, applied to an (already cropped)
// picture in place, with the arithmetic of the dialog's result view, so a
// converted picture looks as that view does. The picture keeps its size:
// - flip vertical mirrors top to bottom, then flip horizontal left to right;
// - a rotation that is not a multiple of 180 turns the picture inside a
//   black square of side max(width, height) around its centre, scales the
//   square (bilinear) to side min(width, height) and centres it on black;
// - a non-zero multiple of 180 turns it within a black picture of its size.
// Works on views as well (the encoder's hook pictures).
void ApplyCropTransform(TFastBMP& frame, bool flip_horizontal, bool flip_vertical, int rotation);

}  // namespace effects
