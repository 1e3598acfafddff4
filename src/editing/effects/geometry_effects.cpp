#include "editing/effects/geometry_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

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

namespace {

void RotateQuarters(const TFastBMP& source, TFastBMP& destination, int cx, int cy, int c, int s, int col0,
                    int row0) {
  const int sw = source.Width(), sh = source.Height();
  const int dw = destination.Width(), dh = destination.Height();
  for (int y = 0; y < dh; ++y) {
    const int my = 2 * y - 2 * cy + 1;
    uint8_t* out = destination.Row(y);
    for (int x = 0; x < dw; ++x) {
      const int mx = 2 * x - 2 * cx + 1;
      const unsigned sx = unsigned(col0 + (c * mx - s * my - 1) / 2);
      const unsigned sy = unsigned(row0 + (s * mx + c * my - 1) / 2);
      if (sx < unsigned(sw) && sy < unsigned(sh)) CopyPixel(out + x * 3, source.Row(int(sy)) + sx * 3);
    }
  }
}

}  // namespace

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
    RotateQuarters(source, destination, cx, cy, int(std::lround(c)), int(std::lround(s)), col0, row0);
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
  const int step_x = ((sw - 1) * 32768) / dw, step_y = ((sh - 1) * 32768) / dh;
  std::vector<int> left(static_cast<size_t>(dw)), right(static_cast<size_t>(dw)), frac_x(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) {
    const int X = x * step_x;
    left[x] = (X >> 15) * 3;
    right[x] = std::min((X >> 15) + 1, sw - 1) * 3;
    frac_x[x] = X & 32767;
  }
  // The four neighbours of every destination byte, gathered once per pair
  // of source rows; when the pair moves down by one row the old bottom row
  // becomes the new top.
  const size_t n = size_t(dw) * 3;
  std::vector<uint8_t> tl(n), tr(n), bl(n), br(n);
  std::vector<uint16_t> frac(n), e(n), g(n);
  for (size_t i = 0; i < n; ++i) frac[i] = uint16_t(frac_x[i / 3]);
  auto gather = [&](int row, std::vector<uint8_t>& l, std::vector<uint8_t>& r) {
    const uint8_t* src = source.Row(row);
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 3; ++c) {
        l[x * 3 + c] = src[left[x] + c];
        r[x * 3 + c] = src[right[x] + c];
      }
  };
  int gathered = -1;
  for (int y = 0; y < dh; ++y) {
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
    // Vector loops over the bytes of the row: 16-bit weights and values,
    // whose products SSE2 widens to 32 bits eight at a time.
    const uint16_t* __restrict f = frac.data();
    uint16_t* __restrict ev = e.data();
    uint16_t* __restrict gv = g.data();
    const uint16_t rest_y = uint16_t(32768 - fy), fy16 = uint16_t(fy);
    if (fy == 0) {
      for (size_t i = 0; i < n; ++i) {
        ev[i] = f[i];
        gv[i] = 0;
      }
    } else {
      // (f * w) >> 15 is the high half of f * 2w, which SSE2 forms directly.
      const uint16_t r2 = uint16_t(2 * rest_y), y2 = uint16_t(2 * fy);
      for (size_t i = 0; i < n; ++i) {
        ev[i] = uint16_t((uint32_t(f[i]) * r2) >> 16);
        gv[i] = uint16_t((uint32_t(f[i]) * y2) >> 16);
      }
    }
    uint8_t* __restrict out = destination.Row(y);
    const uint8_t *__restrict a = tl.data(), *__restrict b = tr.data();
    const uint8_t *__restrict p = bl.data(), *__restrict q = br.data();
    for (size_t i = 0; i < n; ++i) {
      const uint16_t wtl = uint16_t(rest_y - ev[i]), wbl = uint16_t(fy16 - gv[i]);
      const uint32_t sum = uint32_t(uint16_t(a[i])) * wtl + uint32_t(uint16_t(b[i])) * ev[i] +
                           uint32_t(uint16_t(p[i])) * wbl + uint32_t(uint16_t(q[i])) * gv[i];
      out[i] = uint8_t(sum >> 15);
    }
  }
}

}  // namespace effects
