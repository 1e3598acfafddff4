/*
 * Mixes pictures byte by byte with integer weights, writing the result into an existing picture.
 * Each function first works out the area its pictures share, then treats a row as one run of width
 * * 3 bytes, since all channels get the same arithmetic. The film blends line pictures up at their
 * top left corners, while BlendAt and BlendMaskedAt take an offset and cut it to the target
 * through Clip.
 */
#include "editing/effects/blend_effects.h"

#include <algorithm>

#include "editing/effects/vector_clones.h"

namespace effects {

namespace {

inline int ClampWeight(int a) { return a < 0 ? 0 : (a > 255 ? 255 : a); }

// The part of `picture` placed at (x, y) that falls inside `target`:
// source start (sx, sy), target start (tx, ty), size w x h.
struct Overlap {
  int sx, sy, tx, ty, w, h;
};

// A picture 50 wide at x = -10 gives sx = 10, tx = 0, w = 40. Without any overlap w or h is 0 or
// negative, so callers must test both before using the starts.
Overlap Clip(int pw, int ph, const TFastBMP& target, int x, int y) {
  Overlap o{};
  o.tx = std::max(0, x);
  o.ty = std::max(0, y);
  o.sx = o.tx - x;
  o.sy = o.ty - y;
  o.w = std::min(target.Width(), x + pw) - o.tx;
  o.h = std::min(target.Height(), y + ph) - o.ty;
  return o;
}

}  // namespace

void FilmBlend(TFastBMP& destination, TFastBMP& picture, const TFastBMP& overlay, int weight) {
  const int a = ClampWeight(weight);
  const int w = std::min({destination.Width(), picture.Width(), overlay.Width()});
  const int h = std::min({destination.Height(), picture.Height(), overlay.Height()});
  const int n = w * 3;
  for (int y = 0; y < h; ++y) {
    // __restrict promises that these rows do not overlap, so destination and picture must be
    // different buffers; FilmBlendInPlace covers the shared case.
    uint8_t* __restrict dst = destination.Row(y);
    uint8_t* __restrict pic = picture.Row(y);
    const uint8_t* __restrict ov = overlay.Row(y);
    for (int i = 0; i < n; ++i) {
      const int o = ov[i];
      const int m = (o * pic[i]) / 255;
      pic[i] = uint8_t(m);
      // m is never above o, and the shift rounds down, so weight 255 gives exactly m: o = 200 and
      // picture 100 give m = 78 and 200 - 122 = 78.
      dst[i] = uint8_t(o + ((a * (m - o)) >> 8));
    }
  }
}

QUINTARA_VECTOR_CLONES void FilmBlendInPlace(TFastBMP& picture, const TFastBMP& overlay, int weight) {
  const int a = ClampWeight(weight);
  const int w = std::min(picture.Width(), overlay.Width());
  const int h = std::min(picture.Height(), overlay.Height());
  const int n = w * 3;
  for (int y = 0; y < h; ++y) {
    uint8_t* __restrict pic = picture.Row(y);
    const uint8_t* __restrict ov = overlay.Row(y);
    for (int i = 0; i < n; ++i) {
      const int o = ov[i];
      pic[i] = uint8_t(o + ((a * ((o * pic[i]) / 255 - o)) >> 8));
    }
  }
}

void BlendAt(const TFastBMP& picture, TFastBMP& target, int x, int a, int y) {
  a = ClampWeight(a);
  const Overlap o = Clip(picture.Width(), picture.Height(), target, x, y);
  if (o.w <= 0 || o.h <= 0) return;
  const int n = o.w * 3;
  for (int r = 0; r < o.h; ++r) {
    const uint8_t* __restrict s = picture.Row(o.sy + r) + o.sx * 3;
    uint8_t* __restrict t = target.Row(o.ty + r) + o.tx * 3;
    // Rising values stop one short at weight 255: from 100 towards 200 gives 199.
    for (int i = 0; i < n; ++i) t[i] = uint8_t(t[i] + ((a * (s[i] - t[i])) >> 8));
  }
}

void BlendMaskedAt(const TFastBMP& picture, const TFastBMP& mask, TFastBMP& target, int k, int y, int x) {
  const int pw = std::min(picture.Width(), mask.Width());
  const int ph = std::min(picture.Height(), mask.Height());
  const Overlap o = Clip(pw, ph, target, x, y);
  if (o.w <= 0 || o.h <= 0) return;
  const int n = o.w * 3;
  for (int r = 0; r < o.h; ++r) {
    const uint8_t* __restrict s = picture.Row(o.sy + r) + o.sx * 3;
    const uint8_t* __restrict m = mask.Row(o.sy + r) + o.sx * 3;
    uint8_t* __restrict t = target.Row(o.ty + r) + o.tx * 3;
    for (int i = 0; i < n; ++i) {
      // k = 255 uses the mask as it is; k = 155 turns mask 200 into weight 100 and mask 100 into
      // 0.
      const int a = std::clamp(m[i] + k - 255, 0, 255);
      t[i] = uint8_t(t[i] + ((a * (s[i] - t[i])) >> 8));
    }
  }
}

}  // namespace effects
