#pragma once
#include <cstdint>

#include "editing/effects/fast_bmp.h"

namespace effects {

// Effects that map each pixel on its own, in place. "Clamp" limits a value
// to 0..255. Any size works, empty pictures included.

// Level <= 0: v - ((v * |level|) >> 8); level > 0: v + ((level * (255 - v)) >> 8);
// clamped, on all three channels.
void ToneCurve(TFastBMP& bmp, int level);

// v in 0..126: v - (|128 - v| * a) / 256; v in 127..255: v + (|128 - v| * a) / 256;
// divisions truncating toward zero, clamped, on all channels.
void ContrastCurve(TFastBMP& bmp, int amount);

// With g = (b + g + r) / 3: c := clamp(g - ((s * g) >> 8) + ((s * c) >> 8)).
// 0 gives gray, 256 leaves the picture, more strengthens colour.
void SaturationMix(TFastBMP& bmp, int s);

// Every channel := blue / 3 + green / 3 + red / 3.
void GrayThirds(TFastBMP& bmp);

// Edge drawing on a gray picture (after GrayThirds; blue is the gray level):
// each pixel becomes 0, 60, 120, 180 or 255 from its differences to the
// previous pixel in reading order and to the pixel below, both as they were
// before the walk.
void PencilEdges(TFastBMP& bmp);

// Adds r - amplitude / 2 to the three channels of each pixel (clamped), r
// drawn uniformly from 0 .. amplitude - 1 per pixel. An amplitude below 1
// changes nothing. `seed` 0 takes a fresh seed for every call; any other
// value repeats the same noise.
void AddNoise(TFastBMP& bmp, int amplitude, uint64_t seed = 0);

}  // namespace effects
