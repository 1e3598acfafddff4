#pragma once
// Conversions around a frame hook: a frame to the 24-bit BGR layout of
// TFastBMP (stride (w*3+3)&~3, rows top-down), the hook call under the
// task's hook mutex, and back. Used only by tasks that asked for a
// hook. One object per hook point, used by one thread.
#include "engine/av_ptr.h"
#include "engine/packed_picture.h"
#include "engine/slice_scaler.h"
#include "engine/transcode_context.h"

namespace engine {

class TranscodeHook {
 public:
  enum class Point { Input, Output };
  TranscodeHook(TranscodeContext& ctx, Point point) : ctx_(ctx), point_(point) {}
  // Converts `frame` to BGR, calls the hook with `time_us`, and returns the
  // picture in `out_format`; null on failure (the task has been failed).
  // BGR24 as `out_format` returns the hook's buffer itself. The hook sees
  // the picture turned by `orientation`, and so does what it returns.
  FramePtr Apply(const AVFrame* frame, int64_t time_us, AVPixelFormat out_format,
                 const DisplayOrientation& orientation = {});
  // The input hook on the rows from `first_row` only: those rows go to
  // BGR and back, the others stay as decoded; the result keeps the
  // source's format, which HookBandFormat must accept. Null when it failed
  // (the task has been failed).
  FramePtr ApplyBand(AVFrame* frame, int64_t time_us, int first_row);

 private:
  // Threads of the whole-picture conversions: the task's codec budget, as
  // the hook runs while the task's codecs wait for it.
  int Threads() const;
  bool ToBgr(const AVFrame* frame, const DisplayOrientation& orientation, AVFrame* bgr);

  TranscodeContext& ctx_;
  Point point_;
  SliceScaler to_bgr_, from_bgr_;
  SwsPtr band_to_bgr_, band_from_bgr_;
  FramePtr band_bgr_;  // the hook's picture in band mode, kept between frames
  FramePtr scaled_;    // padded target of the conversion to BGR
  FramePtr bgr_;       // the hook's picture, kept while it is converted back
};

// Formats whose rows can be cut into bands on the chroma grid and
// converted both ways (not palettes, hardware or bitstream formats).
bool HookBandFormat(AVPixelFormat format);

// A frame whose single plane is laid out as TFastBMP rows.
FramePtr MakeBgrFrame(int width, int height);

}  // namespace engine
