#pragma once
// Conversion of decoded pictures into packed rows (BGR24, BGRA) laid out
// for the window side and the frame effects, and the quarter turns and
// flips that set a picture upright.
#include <cstdint>
#include <string>

#include "engine/av_ptr.h"

namespace engine {

// How a stream's pictures are turned for display, read from its display
// matrix the way the ffmpeg tool's autorotate reads it: the transpose first,
// then the flips. Angles other than quarter turns are left as they are.
struct DisplayOrientation {
  bool Transpose = false;  // rows become columns: width and height swap
  bool HFlip = false;
  bool VFlip = false;
  int Rotation = 0;  // the matrix's angle in degrees, as ffprobe reports it (-90 for a phone's portrait clip)

  bool Upright() const { return !Transpose && !HFlip && !VFlip; }
  // The libavfilter chain that sets the picture upright; empty when upright.
  std::string FilterChain() const;
};

// From a 3x3 display matrix (AV_PKT_DATA_DISPLAYMATRIX); null is upright.
DisplayOrientation OrientationFromMatrix(const int32_t* matrix);
DisplayOrientation OrientationOf(const AVStream* stream);

// Writes the packed picture `src` (w x h, `bpp` bytes a pixel) turned by
// `orientation` to `dst`; a transposed picture comes out h x w.
void TurnPackedRows(const uint8_t* src, int src_stride, int w, int h, int bpp,
                    const DisplayOrientation& orientation, uint8_t* dst, int dst_stride);

// Converts `src` with `sws` (set up for src's size and format into
// `dst_format`, a packed format of `bytes_per_pixel`) and writes the rows,
// turned by `orientation`, to `dst`, `dst_stride` bytes apart. `dst` holds
// exactly the picture: libswscale's vector code writes past a row's last
// pixel and past the last row, so it converts into `scratch`, a frame
// padded as av_frame_get_buffer pads, and copies the rows out. `sws` may
// scale: `scaled_width` x `scaled_height` is its output size before the
// turn (0 x 0: the source's size). False when the conversion or the scratch
// allocation fails.
bool ScaleIntoPacked(SwsContext* sws, const AVFrame* src, AVPixelFormat dst_format, int bytes_per_pixel,
                     const DisplayOrientation& orientation, uint8_t* dst, int dst_stride, FramePtr& scratch,
                     int scaled_width = 0, int scaled_height = 0);

}  // namespace engine
