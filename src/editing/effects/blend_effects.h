#pragma once
#include "editing/effects/fast_bmp.h"

namespace effects {

// Blends built on the blend table (blend_table.h): s onto t with weight a
// gives t + ((a * (s - t)) >> 8). Weights are limited to 0..255. Only the
// area the pictures share is touched; nothing outside a buffer is read.

// Per pixel and channel: m := overlay * picture / 255, written back into
// `picture`; destination := overlay + blend (m - overlay) with `weight`.
// Works on the area common to the three pictures.
void FilmBlend(TFastBMP& destination, TFastBMP& picture, const TFastBMP& overlay, int weight);
// FilmBlend with `picture` as its own destination (what the old-film
// render keeps), without a buffer for the result.
void FilmBlendInPlace(TFastBMP& picture, const TFastBMP& overlay, int weight);

// Blends every pixel of `picture` onto `target` with its top left at (x, y)
// and weight `a`; parts outside the target are skipped.
void BlendAt(const TFastBMP& picture, TFastBMP& target, int x, int a, int y);

// As BlendAt, but each channel's weight is max(0, mask channel + k - 255),
// the mask read at the picture's own position. Pixels the mask does not
// cover are skipped.
void BlendMaskedAt(const TFastBMP& picture, const TFastBMP& mask, TFastBMP& target, int k, int y, int x);

}  // namespace effects
