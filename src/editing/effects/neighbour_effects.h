#pragma once
#include "editing/effects/fast_bmp.h"

namespace effects {

// Effects that read neighbouring pixels, in place. Every neighbour
// coordinate is clamped to the picture, so any size works (1 x 1 included)
// and nothing outside the buffer is read or written. The walks go in
// reading order and read pixels already changed by the same walk as changed.

// `passes` passes with distances passes, passes - 1, .., 1; each pixel of a
// pass := the sum of the four diagonal neighbours at that distance >> 2.
void Blur(TFastBMP& bmp, int passes);

// 3 x 3 grid at offsets -d, 0, +d: v := clamp((256 * centre - 16 * the
// other eight) / 128), truncating. A distance below 1 changes nothing.
void Sharpen(TFastBMP& bmp, int distance);

// v := ((255 - n) + v) >> 1, n the original pixel one right and one down
// (column clamped to the last). The last two rows take n from column 1 of
// the last row as it was before the walk (column clamped on a picture one
// pixel wide).
void Emboss(TFastBMP& bmp);

// Blocks of `block_height` rows by `block_width` columns from the top left,
// each filled with the colour at (left + w / 2 + w % 2, top + h / 2 + h % 2)
// clamped to the last column and row; edge blocks cover what remains.
// Block sides below 1 change nothing.
void Mosaic(TFastBMP& bmp, int block_width, int block_height);

}  // namespace effects
