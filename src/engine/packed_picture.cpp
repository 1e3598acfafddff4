/*
 * Reads a stream's display matrix into a transpose plus two flips and applies that turn either as
 * a libavfilter chain or directly on packed pixels. ScaleIntoPacked converts into a scratch frame,
 * then copies the rows out or hands them to TurnPackedRows, which keeps the same
 * transpose-then-flip order as the filter chain. The caller holds the scratch frame, which is
 * reused while its size and format match.
 */
#include "engine/packed_picture.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

namespace engine {

std::string DisplayOrientation::FilterChain() const {
  if (Transpose) {
    // transpose's directions: cclock_flip is the plain transpose, clock adds
    // the horizontal flip, cclock the vertical one, clock_flip both.
    if (HFlip && VFlip) return "transpose=clock_flip";
    if (HFlip) return "transpose=clock";
    if (VFlip) return "transpose=cclock";
    return "transpose=cclock_flip";
  }
  if (HFlip && VFlip) return "hflip,vflip";
  if (HFlip) return "hflip";
  if (VFlip) return "vflip";
  return "";
}

DisplayOrientation OrientationFromMatrix(const int32_t* m) {
  DisplayOrientation o;
  if (!m) return o;
  const double angle = av_display_rotation_get(m);
  if (std::isnan(angle)) return o;
  o.Rotation = int(std::lround(angle));
  // The ffmpeg tool's reading: theta is the clockwise turn that sets the
  // picture upright, in [0, 360).
  double theta = -std::round(angle);
  // Brings the angle into one turn: a matrix angle of 90 gives theta -90, which becomes 270, while
  // -90 gives 90 at once.
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  if (std::fabs(theta - 90) < 1.0) {
    o.Transpose = true;
    // A plain quarter turn has a negative m[3] and needs the flip to become clockwise; a positive
    // one means the matrix mirrors as well, and the bare transpose does it.
    o.HFlip = !(m[3] > 0);
  } else if (std::fabs(theta - 180) < 1.0) {
    // The angle comes from the matrix's first row alone, so a mere horizontal mirror also reads as
    // 180. The signs tell it from a real half turn, which sets both flips.
    o.HFlip = m[0] < 0;
    o.VFlip = m[4] < 0;
  } else if (std::fabs(theta - 270) < 1.0) {
    o.Transpose = true;
    o.VFlip = true;
    o.HFlip = m[3] < 0;
  } else if (std::fabs(theta) < 1.0) {
    o.VFlip = m[4] < 0;
  }
  return o;
}

DisplayOrientation OrientationOf(const AVStream* st) {
  if (!st) return {};
  const uint8_t* m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  return OrientationFromMatrix(reinterpret_cast<const int32_t*>(m));
}

void TurnPackedRows(const uint8_t* src, int src_stride, int w, int h, int bpp, const DisplayOrientation& o,
                    uint8_t* dst, int dst_stride) {
  // Destination pixel (x, y) reads the source at (x1, y1) transposed, where
  // x1 and y1 are x and y mirrored by the flips.
  const int out_w = o.Transpose ? h : w, out_h = o.Transpose ? w : h;
  for (int y = 0; y < out_h; ++y) {
    const int y1 = o.VFlip ? out_h - 1 - y : y;
    const int x1 = o.HFlip ? out_w - 1 : 0;
    const int dir = o.HFlip ? -1 : 1;
    // Clockwise (Transpose and HFlip) with w = 3, h = 2: the output is 2 x 3, its row 0 starts at
    // source row 1, column 0, and each further pixel steps one source row up.
    const uint8_t* s = o.Transpose ? src + ptrdiff_t(x1) * src_stride + ptrdiff_t(y1) * bpp
                                   : src + ptrdiff_t(y1) * src_stride + ptrdiff_t(x1) * bpp;
    const ptrdiff_t step = o.Transpose ? ptrdiff_t(dir) * src_stride : ptrdiff_t(dir) * bpp;
    uint8_t* d = dst + size_t(y) * dst_stride;
    for (int x = 0; x < out_w; ++x, s += step, d += bpp) std::memcpy(d, s, size_t(bpp));
  }
}

bool ScaleIntoPacked(SwsContext* sws, const AVFrame* src, AVPixelFormat dst_format, int bpp,
                     const DisplayOrientation& o, uint8_t* dst, int dst_stride, FramePtr& scratch,
                     int scaled_width, int scaled_height) {
  const bool scaled = scaled_width > 0 && scaled_height > 0;
  const int w = scaled ? scaled_width : src->width, h = scaled ? scaled_height : src->height;
  if (!scratch || scratch->width != w || scratch->height != h || scratch->format != dst_format) {
    scratch = MakeFrame();
    if (!scratch) return false;
    scratch->width = w;
    scratch->height = h;
    scratch->format = dst_format;
    // Dropping the frame on failure matters: kept, it would match the size check next time and be
    // used without a buffer.
    if (av_frame_get_buffer(scratch.get(), 0) < 0) return scratch.reset(), false;
  }
  if (sws_scale(sws, src->data, src->linesize, 0, src->height, scratch->data, scratch->linesize) != h)
    return false;
  const uint8_t* base = scratch->data[0];
  const int ss = scratch->linesize[0];
  if (o.Upright()) {
    for (int y = 0; y < h; ++y)
      std::memcpy(dst + size_t(y) * dst_stride, base + size_t(y) * ss, size_t(w) * bpp);
    return true;
  }
  TurnPackedRows(base, ss, w, h, bpp, o, dst, dst_stride);
  return true;
}

}  // namespace engine
