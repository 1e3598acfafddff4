#pragma once
// Building blocks shared by the rotation, the resizers and the crop
// transform; not part of the library's interface.
#include <cstddef>

#include "editing/effects/fast_bmp.h"

namespace effects::detail {

// A copy in which destination pixel (x, y) takes source column
// a0 + ax * x + ay * y and row b0 + bx * x + by * y, every coefficient in
// {-1, 0, 1} and each of x and y driving exactly one of column and row (the
// quarter turns, optionally after mirrors). [x0, x1) x [y0, y1) is where that
// source pixel exists; nothing outside it is touched.
struct AxisMap {
  int a0 = 0, ax = 0, ay = 0, b0 = 0, bx = 0, by = 0;
  int sw = 0, sh = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The map RotateInto uses for a whole number of quarter turns, with
// cos and sin given as 0 or +-1; the rectangle is clipped to dw x dh.
AxisMap QuarterTurnMap(int sw, int sh, int dw, int dh, int cx, int cy, int c, int s);
// The same map reading a source that was first mirrored top to bottom
// and/or left to right.
AxisMap Mirrored(AxisMap m, bool left_right, bool top_bottom);
// The map seen from a destination whose (0, 0) is (ox, oy) of the old one.
AxisMap Shifted(AxisMap m, int ox, int oy);
// Copies the map's rectangle from `source` into `destination`.
void CopyAxisMap(const TFastBMP& source, const AxisMap& m, TFastBMP& destination);

// Where a bilinear resize reads its source pixels from.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  // Pixels (cols[i], row) for i < n, 3 bytes each, into `out`, which has
  // one spare byte after them.
  // `cols` never decreases.
  virtual void Gather(int row, const int* cols, int n, uint8_t* out) = 0;
};

// A picture as it is.
class PictureSource final : public PixelSource {
 public:
  explicit PictureSource(const TFastBMP& picture) : picture_(picture) {}
  void Gather(int row, const int* cols, int n, uint8_t* out) override;

 private:
  const TFastBMP& picture_;
};

// The picture an AxisMap would copy into a black destination, without
// building it: a strip of its rows at a time is copied (a cache-friendly
// blocked copy when the map is a transpose) and gathered from.
class MappedSource final : public PixelSource {
 public:
  MappedSource(const TFastBMP& source, const AxisMap& map) : source_(source), map_(map) {}
  void Gather(int row, const int* cols, int n, uint8_t* out) override;

 private:
  static constexpr int kStrip = 128;
  const TFastBMP& source_;
  AxisMap map_;
  TFastBMP strip_;  // rows [strip_row_, strip_row_ + kStrip), columns from map_.x0, one spare
  int strip_row_ = -1;
};

// ResizeBilinear of an sw x sh source into a virtual dw x dh destination, of
// which only the rectangle [dx0, dx1) x [dy0, dy1) is written: into `out`,
// whose (0, 0) is (dx0, dy0). Needs sw > 1 and sizes that differ.
void BilinearPart(PixelSource& source, int sw, int sh, TFastBMP& out, int dw, int dh, int dx0, int dx1,
                  int dy0, int dy1);
// The destination columns (or rows) [lo, hi) of a bilinear resize from s to d
// pixels whose two neighbours are not both outside [r0, r1).
void BilinearReach(int s, int d, int r0, int r1, int& lo, int& hi);

}  // namespace effects::detail
