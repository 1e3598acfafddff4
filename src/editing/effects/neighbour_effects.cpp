#include "editing/effects/neighbour_effects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace effects {

namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// One blur row, reading through the buffer as it is at each step; right for
// every row, including those whose clamped neighbour rows are the row itself.
void BlurRowInPlace(uint8_t* cur, const uint8_t* top, const uint8_t* bot, int w, int d) {
  for (int x = 0; x < w; ++x) {
    const int l = std::max(0, x - d) * 3, r = std::min(w - 1, x + d) * 3;
    for (int c = 0; c < 3; ++c)
      cur[x * 3 + c] = uint8_t((top[l + c] + top[r + c] + bot[l + c] + bot[r + c]) >> 2);
  }
}

// A blur row whose neighbour rows are other rows: the middle has no clamping
// and no dependence on the row itself, so it is a plain vector loop.
void BlurRowApart(uint8_t* __restrict cur, const uint8_t* __restrict top, const uint8_t* __restrict bot,
                  int w, int d) {
  if (w <= 2 * d) {
    BlurRowInPlace(cur, top, bot, w, d);
    return;
  }
  const int o = 3 * d;
  for (int i = o; i < 3 * (w - d); ++i)
    cur[i] = uint8_t((top[i - o] + top[i + o] + bot[i - o] + bot[i + o]) >> 2);
  for (int x = 0; x < d; ++x) {
    const int r = (x + d) * 3;
    for (int c = 0; c < 3; ++c) cur[x * 3 + c] = uint8_t((top[c] + top[r + c] + bot[c] + bot[r + c]) >> 2);
  }
  for (int x = w - d; x < w; ++x) {
    const int l = (x - d) * 3, r = (w - 1) * 3;
    for (int c = 0; c < 3; ++c)
      cur[x * 3 + c] = uint8_t((top[l + c] + top[r + c] + bot[l + c] + bot[r + c]) >> 2);
  }
}

void BlurPass(TFastBMP& bmp, int d) {
  const int w = bmp.Width(), h = bmp.Height();
  for (int y = 0; y < h; ++y) {
    const int ty = std::max(0, y - d), by = std::min(h - 1, y + d);
    if (ty == y || by == y)
      BlurRowInPlace(bmp.Row(y), bmp.Row(ty), bmp.Row(by), w, d);
    else
      BlurRowApart(bmp.Row(y), bmp.Row(ty), bmp.Row(by), w, d);
  }
}

constexpr int kBlock = 8;  // bytes of one independent sharpen block

inline uint8_t SharpenValue(int centre, int others) {
  return uint8_t(Clamp255((256 * centre - 16 * others) / 128));
}

// One sharpen row read through the buffer as it is at each step (rows that
// clamp onto themselves).
void SharpenRowInPlace(uint8_t* cur, const uint8_t* top, const uint8_t* bot, int w, int d) {
  for (int x = 0; x < w; ++x) {
    const int l = std::max(0, x - d) * 3, m = x * 3, r = std::min(w - 1, x + d) * 3;
    for (int c = 0; c < 3; ++c) {
      const int others = top[l + c] + top[m + c] + top[r + c] + cur[l + c] + cur[r + c] + bot[l + c] +
                         bot[m + c] + bot[r + c];
      cur[m + c] = SharpenValue(cur[m + c], others);
    }
  }
}

// A sharpen row with distinct neighbour rows. Everything but the left
// neighbour (already changed by this walk) is summed first in a vector loop;
// the left neighbour then runs as a short recurrence. With the common factor
// 16 taken out, (256 c - 16 others) / 128 is (16 c - others) / 8, exactly
// (the same rational, truncated the same way), and fits 16 bits.
void SharpenRowApart(uint8_t* __restrict cur, const uint8_t* __restrict top, const uint8_t* __restrict bot,
                     int w, int d, int16_t* __restrict part) {
  const int o = 3 * d, n = 3 * w;
  auto partial = [&](int i, int l, int r) {
    return int16_t(16 * cur[i] - (top[l] + top[i] + top[r] + cur[r] + bot[l] + bot[i] + bot[r]));
  };
  if (w <= 2 * d) {
    for (int i = 0; i < n; ++i) {
      const int x = i / 3, c = i % 3;
      part[i] = partial(i, std::max(0, x - d) * 3 + c, std::min(w - 1, x + d) * 3 + c);
    }
  } else {
    for (int i = 0; i < o; ++i) part[i] = partial(i, i % 3, i + o);
    for (int i = o; i < n - o; ++i)
      part[i] = int16_t(16 * cur[i] -
                        (top[i - o] + top[i] + top[i + o] + cur[i + o] + bot[i - o] + bot[i] + bot[i + o]));
    for (int i = n - o; i < n; ++i) part[i] = partial(i, i - o, n - 3 + i % 3);
  }
  const int head = std::min(n, o);
  for (int i = 0; i < head; ++i) cur[i] = uint8_t(Clamp255((part[i] - cur[i % 3]) / 8));
  int i = head;
  // The recurrence reaches o bytes back, so blocks of up to o bytes are
  // independent: read the block's left neighbours first, then compute it.
  if (o >= kBlock) {
    for (; i + kBlock <= n; i += kBlock) {
      int16_t left[kBlock];
      for (int k = 0; k < kBlock; ++k) left[k] = cur[i + k - o];
      for (int k = 0; k < kBlock; ++k) {
        // 16-bit lanes throughout: t / 8 truncating toward zero, then clamped.
        const int16_t t = int16_t(part[i + k] - left[k]);
        const int16_t q = int16_t((t + ((t >> 15) & 7)) >> 3);
        cur[i + k] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
      }
    }
  }
  for (; i < n; ++i) cur[i] = uint8_t(Clamp255((part[i] - cur[i - o]) / 8));
}

}  // namespace

void Blur(TFastBMP& bmp, int passes) {
  if (bmp.IsEmpty()) return;
  for (int d = passes; d >= 1; --d) BlurPass(bmp, d);
}

void Sharpen(TFastBMP& bmp, int distance) {
  if (bmp.IsEmpty() || distance < 1) return;
  const int w = bmp.Width(), h = bmp.Height(), d = distance;
  std::vector<int16_t> part(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const int ty = std::max(0, y - d), by = std::min(h - 1, y + d);
    if (ty == y || by == y)
      SharpenRowInPlace(bmp.Row(y), bmp.Row(ty), bmp.Row(by), w, d);
    else
      SharpenRowApart(bmp.Row(y), bmp.Row(ty), bmp.Row(by), w, d, part.data());
  }
}

void Emboss(TFastBMP& bmp) {
  if (bmp.IsEmpty()) return;
  const int w = bmp.Width(), h = bmp.Height();
  const int last = (w - 1) * 3;
  for (int y = 0; y + 2 < h; ++y) {
    uint8_t* __restrict cur = bmp.Row(y);
    const uint8_t* __restrict next = bmp.Row(y + 1);  // not changed yet
    for (int i = 0; i < last; ++i) cur[i] = uint8_t(((255 - next[i + 3]) + cur[i]) >> 1);
    for (int c = 0; c < 3; ++c) cur[last + c] = uint8_t(((255 - next[last + c]) + cur[last + c]) >> 1);
  }
  // The last two rows all use one pixel: column 1 of the last row, as it
  // was before these rows change.
  const uint8_t* src = bmp.Row(h - 1) + std::min(1, w - 1) * 3;
  const uint8_t n[3] = {src[0], src[1], src[2]};
  for (int y = std::max(0, h - 2); y < h; ++y) {
    uint8_t* p = bmp.Row(y);
    for (int x = 0; x < w; ++x, p += 3)
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(((255 - n[c]) + p[c]) >> 1);
  }
}

void Mosaic(TFastBMP& bmp, int block_width, int block_height) {
  if (bmp.IsEmpty() || block_width < 1 || block_height < 1) return;
  const int w = bmp.Width(), h = bmp.Height();
  const int bw = block_width, bh = block_height;
  const int sample_dx = bw / 2 + bw % 2, sample_dy = bh / 2 + bh % 2;
  std::vector<uint8_t> band(static_cast<size_t>(w) * 3);
  for (int top = 0; top < h; top += bh) {
    // Samples are read before the band changes (a 1-row block samples the
    // row below it).
    const uint8_t* src = bmp.Row(std::min(h - 1, top + sample_dy));
    for (int left = 0; left < w; left += bw) {
      const uint8_t* s = src + std::min(w - 1, left + sample_dx) * 3;
      const int end = std::min(w, left + bw);
      for (int x = left; x < end; ++x) std::memcpy(&band[size_t(x) * 3], s, 3);
    }
    const int bottom = std::min(h, top + bh);
    for (int y = top; y < bottom; ++y) std::memcpy(bmp.Row(y), band.data(), band.size());
  }
}

}  // namespace effects
