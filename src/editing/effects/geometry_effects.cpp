#include "editing/effects/geometry_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "editing/effects/geometry_detail.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace effects {

namespace {

// Round to nearest, halves to even, for |v| < 2^51: adding and taking away
// 1.5 * 2^52 leaves the rounded value (the FPU runs in round-to-nearest-even;
// without -ffast-math the compiler may not fold the pair). Unlike nearbyint
// this stays inline and vectorises.
inline double RoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

inline void CopyPixel(uint8_t* d, const uint8_t* s) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

}  // namespace

void MirrorLeftRight(TFastBMP& bmp) {
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* row = bmp.Row(y);
    for (int i = 0, j = w - 1; i < j; ++i, --j) {
      uint8_t* a = row + i * 3;
      uint8_t* b = row + j * 3;
      std::swap(a[0], b[0]);
      std::swap(a[1], b[1]);
      std::swap(a[2], b[2]);
    }
  }
}

void MirrorTopBottom(TFastBMP& bmp) {
  const size_t bytes = size_t(bmp.Width()) * 3;
  for (int i = 0, j = bmp.Height() - 1; i < j; ++i, --j)
    std::swap_ranges(bmp.Row(i), bmp.Row(i) + bytes, bmp.Row(j));
}

void RotateInto(const TFastBMP& source, TFastBMP& destination, int cx, double angle, int cy) {
  if (source.IsEmpty() || destination.IsEmpty()) return;
  const double rad = -angle * std::numbers::pi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  const int col0 = cx - (dw - sw) / 2, row0 = cy - (dh - sh) / 2;
  // A whole number of quarter turns: cos and sin are 0 or +-1 up to an error
  // far below 1e-12, which cannot move a value that is an integer off its
  // rounding, so integer arithmetic gives the same pixels.
  const double quarters = angle / 90.0;
  if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
    detail::CopyAxisMap(
        source, detail::QuarterTurnMap(sw, sh, dw, dh, cx, cy, int(std::lround(c)), int(std::lround(s))),
        destination);
    return;
  }
  // c * mx and s * mx per column, as products of the same doubles.
  std::vector<double> cmx(static_cast<size_t>(dw)), smx(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) {
    const double mx = 2.0 * x - 2.0 * cx + 1;
    cmx[x] = c * mx;
    smx[x] = s * mx;
  }
  std::vector<int> t_of(static_cast<size_t>(dw)), u_of(static_cast<size_t>(dw));
  for (int y = 0; y < dh; ++y) {
    const double my = 2.0 * y - 2.0 * cy + 1;
    const double smy = s * my, cmy = c * my;
    for (int x = 0; x < dw; ++x) {
      // Halving as integers truncates toward zero.
      t_of[x] = (int(RoundHalfEven(cmx[x] - smy)) - 1) / 2;
      u_of[x] = (int(RoundHalfEven(smx[x] + cmy)) - 1) / 2;
    }
    uint8_t* out = destination.Row(y);
    for (int x = 0; x < dw; ++x) {
      const unsigned sx = unsigned(col0 + t_of[x]), sy = unsigned(row0 + u_of[x]);
      if (sx < unsigned(sw) && sy < unsigned(sh)) CopyPixel(out + x * 3, source.Row(int(sy)) + sx * 3);
    }
  }
}

namespace {

// Both factors at least 1: every source pixel is repeated round(f + 0.5)
// times from trunc(f * j) on, later ones overwriting earlier ones.
void ResizeUp(const TFastBMP& source, TFastBMP& destination, double fx, double fy) {
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  const int nx = int(RoundHalfEven(fx + 0.5)), ny = int(RoundHalfEven(fy + 0.5));
  std::vector<uint8_t> line(static_cast<size_t>(dw) * 3);
  for (int i = 0; i < sh; ++i) {
    const int first_row = int(fy * i);
    if (first_row >= dh) break;
    std::memcpy(line.data(), destination.Row(first_row), line.size());
    const uint8_t* src = source.Row(i);
    for (int j = 0; j < sw; ++j) {
      const int start = int(fx * j), end = std::min(dw, start + nx);
      for (int k = start; k < end; ++k) CopyPixel(&line[size_t(k) * 3], src + j * 3);
    }
    const int end_row = std::min(dh, first_row + ny);
    for (int r = first_row; r < end_row; ++r) std::memcpy(destination.Row(r), line.data(), line.size());
  }
}

void ResizeStepped(const TFastBMP& source, TFastBMP& destination) {
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  const int64_t step_x = int64_t(sw) * 65536 / dw, step_y = int64_t(sh) * 65536 / dh;
  std::vector<int> src_off(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) src_off[x] = int((x * step_x) >> 16) * 3;
  for (int y = 0; y < dh; ++y) {
    const uint8_t* src = source.Row(int((y * step_y) >> 16));
    uint8_t* out = destination.Row(y);
    for (int x = 0; x < dw; ++x) CopyPixel(out + x * 3, src + src_off[x]);
  }
}

}  // namespace

void ResizeNearest(const TFastBMP& source, TFastBMP& destination) {
  if (source.IsEmpty() || destination.IsEmpty()) return;
  const double fx = double(destination.Width()) / source.Width();
  const double fy = double(destination.Height()) / source.Height();
  if (fx >= 1 && fy >= 1)
    ResizeUp(source, destination, fx, fy);
  else
    ResizeStepped(source, destination);
}

void ResizeBilinear(const TFastBMP& source, TFastBMP& destination) {
  if (source.IsEmpty() || destination.IsEmpty()) return;
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  if (sw == dw && sh == dh) {
    source.Draw(destination, 0, 0);
    return;
  }
  if (sw == 1) {
    ResizeNearest(source, destination);
    return;
  }
  detail::PictureSource picture(source);
  detail::BilinearPart(picture, sw, sh, destination, dw, dh, 0, dw, 0, dh);
}

namespace detail {

namespace {

// The t in [0, limit) for which k0 + k * t lies in [0, n), k = +-1.
void AxisRange(int k0, int k, int n, int limit, int& lo, int& hi) {
  long long a = k > 0 ? -(long long)k0 : (long long)k0 - n + 1;
  long long b = a + n;
  a = std::max(a, 0LL);
  b = std::min(b, (long long)limit);
  lo = int(a);
  hi = int(std::max(a, b));
}

inline void Copy3(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, 2);
  d[2] = s[2];
}

// A 4-byte move for a 3-byte pixel; the spare byte belongs to the next pixel
// (read) or is overwritten later (written).
inline void Copy4(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); }

}  // namespace

AxisMap QuarterTurnMap(int sw, int sh, int dw, int dh, int cx, int cy, int c, int s) {
  const int col0 = cx - (dw - sw) / 2, row0 = cy - (dh - sh) / 2;
  // For quarter turns both halvings are exact (the numerators are even), so
  // t and u are affine in x and y.
  auto t = [&](int x, int y) { return (c * (2 * x - 2 * cx + 1) - s * (2 * y - 2 * cy + 1) - 1) / 2; };
  auto u = [&](int x, int y) { return (s * (2 * x - 2 * cx + 1) + c * (2 * y - 2 * cy + 1) - 1) / 2; };
  AxisMap m;
  m.sw = sw;
  m.sh = sh;
  m.a0 = col0 + t(0, 0);
  m.ax = t(1, 0) - t(0, 0);
  m.ay = t(0, 1) - t(0, 0);
  m.b0 = row0 + u(0, 0);
  m.bx = u(1, 0) - u(0, 0);
  m.by = u(0, 1) - u(0, 0);
  if (m.ax != 0) {
    AxisRange(m.a0, m.ax, sw, dw, m.x0, m.x1);
    AxisRange(m.b0, m.by, sh, dh, m.y0, m.y1);
  } else {
    AxisRange(m.b0, m.bx, sh, dw, m.x0, m.x1);
    AxisRange(m.a0, m.ay, sw, dh, m.y0, m.y1);
  }
  return m;
}

AxisMap Mirrored(AxisMap m, bool left_right, bool top_bottom) {
  if (left_right) {
    m.a0 = m.sw - 1 - m.a0;
    m.ax = -m.ax;
    m.ay = -m.ay;
  }
  if (top_bottom) {
    m.b0 = m.sh - 1 - m.b0;
    m.bx = -m.bx;
    m.by = -m.by;
  }
  return m;
}

AxisMap Shifted(AxisMap m, int ox, int oy) {
  m.a0 += m.ax * ox + m.ay * oy;
  m.b0 += m.bx * ox + m.by * oy;
  m.x0 -= ox;
  m.x1 -= ox;
  m.y0 -= oy;
  m.y1 -= oy;
  return m;
}

void CopyAxisMap(const TFastBMP& source, const AxisMap& m, TFastBMP& destination) {
  const int x0 = std::max(m.x0, 0), x1 = std::min(m.x1, destination.Width());
  const int y0 = std::max(m.y0, 0), y1 = std::min(m.y1, destination.Height());
  if (x0 >= x1 || y0 >= y1 || source.IsEmpty()) return;
  const uint8_t* base = source.Row(0);
  const ptrdiff_t stride = source.Stride();
  const ptrdiff_t step_x = ptrdiff_t(m.ax) * 3 + m.bx * stride;
  const ptrdiff_t step_y = ptrdiff_t(m.ay) * 3 + m.by * stride;
  // Byte offset of the source pixel for (x, y); only formed for pixels that exist.
  auto offset = [&](int x, int y) {
    return (ptrdiff_t(m.b0) + ptrdiff_t(m.bx) * x + ptrdiff_t(m.by) * y) * stride +
           (ptrdiff_t(m.a0) + ptrdiff_t(m.ax) * x + ptrdiff_t(m.ay) * y) * 3;
  };
  const int w = x1 - x0;
  if (step_x == 3) {  // rows copied as they are
    for (int y = y0; y < y1; ++y)
      std::memcpy(destination.Row(y) + size_t(x0) * 3, base + offset(x0, y), size_t(w) * 3);
    return;
  }
  if (step_x == -3) {  // rows reversed
    for (int y = y0; y < y1; ++y) {
      uint8_t* d = destination.Row(y) + size_t(x0) * 3;
      const uint8_t* s = base + offset(x0, y);
      Copy3(d, s);  // the rightmost source pixel of the span: no byte after it
      for (int x = 1; x < w - 1; ++x) Copy4(d + x * 3, s - x * 3);
      if (w > 1) Copy3(d + (w - 1) * 3, s - (w - 1) * 3);
    }
    return;
  }
  // A transpose: blocks of pixels small enough that the source rows a block
  // reads stay cached while the block's destination rows are written; tall
  // blocks read long runs of each source row per visit (fewer page walks).
  constexpr int kTileX = 64, kTileY = 128;
  for (int ty = y0; ty < y1; ty += kTileY) {
    const int ye = std::min(y1, ty + kTileY);
    for (int tx = x0; tx < x1; tx += kTileX) {
      const int xe = std::min(x1, tx + kTileX);
      for (int y = ty; y < ye; ++y) {
        uint8_t* d = destination.Row(y) + size_t(tx) * 3;
        const uint8_t* s = base + offset(tx, y);
        // One source column per destination row; its last column has no
        // byte after it in the buffer's last row.
        const bool wide = m.a0 + m.ay * y < m.sw - 1;
        const int n = xe - tx - (xe == x1 ? 1 : 0);
        int i = 0;
        if (wide)
          for (; i < n; ++i, d += 3, s += step_x) Copy4(d, s);
        for (; i < xe - tx; ++i, d += 3, s += step_x) Copy3(d, s);
      }
    }
  }
  (void)step_y;
}

void BilinearReach(int s, int d, int r0, int r1, int& lo, int& hi) {
  const int step = ((s - 1) * 32768) / d;
  lo = d;
  hi = 0;
  for (int x = 0; x < d; ++x) {
    const int l = (x * step) >> 15, r = std::min(l + 1, s - 1);
    if ((l >= r0 && l < r1) || (r >= r0 && r < r1)) {
      lo = std::min(lo, x);
      hi = x + 1;
    }
  }
  if (lo >= hi) lo = hi = 0;
}

namespace {

// One destination row from its four gathered neighbour rows. With the four
// weights summing to 32768 the value is a + (the weighted differences to a)
// >> 15, whose weights all fit int16, so SSE2 forms the sums with pmaddwd.
template <bool kFlat>
void BilinearRow(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict p,
                 const uint8_t* __restrict q, const uint16_t* __restrict f, uint8_t* __restrict out, int n,
                 uint32_t fy) {
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i r2 = _mm_set1_epi16(int16_t(uint16_t(2 * (32768 - fy))));
  const __m128i y2 = _mm_set1_epi16(int16_t(uint16_t(2 * fy)));
  const __m128i vfy = _mm_set1_epi16(int16_t(fy));
  for (; i + 8 <= n; i += 8) {
    const __m128i A = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), zero);
    const __m128i B = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), zero);
    const __m128i F = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    const __m128i dB = _mm_sub_epi16(B, A);
    __m128i lo, hi;
    if constexpr (kFlat) {  // fy = 0: weights 32768 - f and f
      lo = _mm_madd_epi16(_mm_unpacklo_epi16(dB, zero), _mm_unpacklo_epi16(F, zero));
      hi = _mm_madd_epi16(_mm_unpackhi_epi16(dB, zero), _mm_unpackhi_epi16(F, zero));
    } else {
      const __m128i P = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)), zero);
      const __m128i Q = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + i)), zero);
      // (f * w) >> 15 as the high half of f * 2w.
      const __m128i E = _mm_mulhi_epu16(F, r2), G = _mm_mulhi_epu16(F, y2);
      const __m128i WC = _mm_sub_epi16(vfy, G);
      const __m128i dP = _mm_sub_epi16(P, A), dQ = _mm_sub_epi16(Q, A);
      lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(dB, dP), _mm_unpacklo_epi16(E, WC)),
                         _mm_madd_epi16(_mm_unpacklo_epi16(dQ, zero), _mm_unpacklo_epi16(G, zero)));
      hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(dB, dP), _mm_unpackhi_epi16(E, WC)),
                         _mm_madd_epi16(_mm_unpackhi_epi16(dQ, zero), _mm_unpackhi_epi16(G, zero)));
    }
    const __m128i v = _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(lo, 15), _mm_srai_epi32(hi, 15)), A);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
  }
#endif
  const uint32_t rest_y = 32768 - fy;
  for (; i < n; ++i) {
    const uint32_t e = (uint32_t(f[i]) * rest_y) >> 15, g = (uint32_t(f[i]) * fy) >> 15;
    const uint32_t sum = a[i] * (rest_y - e) + b[i] * e + (kFlat ? 0u : p[i] * (fy - g) + q[i] * g);
    out[i] = uint8_t(sum >> 15);
  }
}

}  // namespace

void PictureSource::Gather(int row, const int* cols, int n, uint8_t* out) {
  const uint8_t* src = picture_.Row(row);
  // The last column has no byte after it in the last row.
  int wide = n;
  while (wide > 0 && cols[wide - 1] >= picture_.Width() - 1) --wide;
  for (int i = 0; i < wide; ++i) Copy4(out + i * 3, src + cols[i] * 3);
  for (int i = wide; i < n; ++i) Copy3(out + i * 3, src + cols[i] * 3);
}

void MappedSource::Gather(int row, const int* cols, int n, uint8_t* out) {
  const AxisMap& m = map_;
  if (row < m.y0 || row >= m.y1) {
    std::memset(out, 0, size_t(n) * 3);
    return;
  }
  if (strip_row_ < 0 || row < strip_row_ || row >= strip_row_ + kStrip) {
    if (strip_.IsEmpty()) strip_ = TFastBMP(m.x1 - m.x0 + 1, kStrip);
    strip_row_ = row;
    CopyAxisMap(source_, Shifted(m, m.x0, row), strip_);
  }
  const uint8_t* src = strip_.Row(row - strip_row_);
  int i = 0;
  for (; i < n && cols[i] < m.x0; ++i) out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = 0;
  for (; i < n && cols[i] < m.x1; ++i) Copy4(out + i * 3, src + (cols[i] - m.x0) * 3);  // spare column
  for (; i < n; ++i) out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = 0;
}

void BilinearPart(PixelSource& source, int sw, int sh, TFastBMP& out, int dw, int dh, int dx0, int dx1,
                  int dy0, int dy1) {
  const int pw = dx1 - dx0;
  if (pw <= 0 || dy1 <= dy0) return;
  const int step_x = ((sw - 1) * 32768) / dw, step_y = ((sh - 1) * 32768) / dh;
  const int n = pw * 3;
  std::vector<int> left(static_cast<size_t>(pw)), right(static_cast<size_t>(pw));
  std::vector<uint16_t> frac(static_cast<size_t>(n));
  for (int i = 0; i < pw; ++i) {
    const int X = (dx0 + i) * step_x, l = X >> 15;
    left[i] = l;
    right[i] = std::min(l + 1, sw - 1);
    frac[size_t(i) * 3] = frac[size_t(i) * 3 + 1] = frac[size_t(i) * 3 + 2] = uint16_t(X & 32767);
  }
  // The neighbours of every destination byte, gathered once per pair of
  // source rows; when the pair moves down by one row the old bottom row
  // becomes the new top. One spare byte takes the last 4-byte store.
  const size_t padded = static_cast<size_t>(n) + 1;
  std::vector<uint8_t> tl(padded), tr(padded), bl(padded), br(padded);
  auto gather = [&](int row, std::vector<uint8_t>& l, std::vector<uint8_t>& r) {
    source.Gather(row, left.data(), pw, l.data());
    source.Gather(row, right.data(), pw, r.data());
  };
  int gathered = -1;
  for (int y = dy0; y < dy1; ++y) {
    const int Y = y * step_y, iy = Y >> 15;
    const uint32_t fy = uint32_t(Y & 32767);
    if (iy != gathered) {
      if (gathered >= 0 && iy == gathered + 1) {
        tl.swap(bl);
        tr.swap(br);
      } else {
        gather(iy, tl, tr);
      }
      gather(std::min(iy + 1, sh - 1), bl, br);
      gathered = iy;
    }
    uint8_t* row = out.Row(y - dy0);
    if (fy == 0)
      BilinearRow<true>(tl.data(), tr.data(), bl.data(), br.data(), frac.data(), row, n, fy);
    else
      BilinearRow<false>(tl.data(), tr.data(), bl.data(), br.data(), frac.data(), row, n, fy);
  }
}

}  // namespace detail

}  // namespace effects
