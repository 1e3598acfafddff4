#include "engine/transcode_hook.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/packed_picture.h"
#include "settings/processors.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace engine {

namespace {

// A frame of `w` x `h` in `format` with av_frame_get_buffer's padded rows,
// kept in `f` while the size and format stay.
bool EnsureFrame(FramePtr& f, int w, int h, AVPixelFormat format) {
  if (f && f->width == w && f->height == h && f->format == format) return true;
  f = MakeFrame();
  if (!f) return false;
  f->width = w, f->height = h, f->format = format;
  if (av_frame_get_buffer(f.get(), 0) < 0) return f.reset(), false;
  return true;
}

}  // namespace

FramePtr MakeBgrFrame(int width, int height) {
  FramePtr f = MakeFrame();
  if (!f) return nullptr;
  const int stride = (width * 3 + 3) & ~3;
  // The padding covers what libswscale reads past the last row, and more
  // than av_frame_get_buffer pads, so that it may also write there.
  f->buf[0] = av_buffer_allocz(size_t(stride) * height + 2 * AV_INPUT_BUFFER_PADDING_SIZE);
  if (!f->buf[0]) return nullptr;
  f->data[0] = f->buf[0]->data;
  f->linesize[0] = stride;
  f->width = width;
  f->height = height;
  f->format = AV_PIX_FMT_BGR24;
  return f;
}

FramePtr TranscodeHook::Apply(const AVFrame* frame, int64_t time_us, AVPixelFormat out_format,
                              const DisplayOrientation& orientation) {
  const int in_w = frame->width, in_h = frame->height;
  const int w = orientation.Transpose ? in_h : in_w, h = orientation.Transpose ? in_w : in_h;
  const char* stage = point_ == Point::Input ? "input hook" : "output hook";
  // A picture converted back stays here, and the next frame of the same
  // size reuses it; one handed on as BGR is new each time.
  const bool handed_on = out_format == AV_PIX_FMT_BGR24;
  if (handed_on || !bgr_ || bgr_->width != w || bgr_->height != h) {
    bgr_ = MakeBgrFrame(w, h);
    if (!bgr_ || (handed_on && av_frame_copy_props(bgr_.get(), frame) < 0)) {
      ctx_.Fail(stage, "out of memory");
      return nullptr;
    }
  }
  AVFrame* bgr = bgr_.get();
  if (handed_on && orientation.Transpose && bgr->sample_aspect_ratio.num > 0)
    bgr->sample_aspect_ratio = av_inv_q(bgr->sample_aspect_ratio);
  if (!ToBgr(frame, orientation, bgr)) {
    ctx_.Fail(stage, "cannot convert the picture to BGR");
    return nullptr;
  }
  if (ctx_.events) {
    THookFrame hf{bgr->data[0], w, h, bgr->linesize[0]};
    std::lock_guard<std::mutex> lock(ctx_.hook_mutex);
    if (point_ == Point::Input)
      ctx_.events->OnVideoInputHook(ctx_.task, hf, time_us);
    else
      ctx_.events->OnVideoOutputHook(ctx_.task, hf, time_us);
  }
  if (handed_on) return std::move(bgr_);
  int rc;
  FramePtr out = MakeFrame();
  if (!out) {
    ctx_.Fail(stage, "out of memory");
    return nullptr;
  }
  out->width = w, out->height = h, out->format = out_format;
  if ((rc = av_frame_get_buffer(out.get(), 0)) < 0 || (rc = av_frame_copy_props(out.get(), frame)) < 0) {
    ctx_.Fail(stage, "out of memory: " + AvErrorText(rc));
    return nullptr;
  }
  if (!from_bgr_.Scale(bgr, out.get(), Threads())) {
    ctx_.Fail(stage, "cannot convert the picture back from BGR");
    return nullptr;
  }
  return out;
}

int TranscodeHook::Threads() const {
  if (ctx_.thread_budget > 0) return ctx_.thread_budget;
  // Alone: slices of fewer rows than this gain nothing on their wake-up.
  return std::clamp(settings::ProcessorCount(), 1, settings::kMaxSliceThreads);
}

bool TranscodeHook::ToBgr(const AVFrame* frame, const DisplayOrientation& orientation, AVFrame* bgr) {
  // The picture's rows are as long as libswscale pads them anyway when the
  // width is a multiple of the widest vector: it then writes straight into
  // them. Otherwise it writes into a padded scratch frame, whose rows are
  // copied (and turned) into the picture.
  const int w = frame->width, h = frame->height;
  if (orientation.Upright() && w % int(av_cpu_max_align()) == 0 && bgr->linesize[0] == w * 3)
    return to_bgr_.Scale(frame, bgr, Threads());
  if (!EnsureFrame(scaled_, w, h, AV_PIX_FMT_BGR24) || !to_bgr_.Scale(frame, scaled_.get(), Threads()))
    return false;
  const uint8_t* rows = scaled_->data[0];
  const int stride = scaled_->linesize[0];
  if (!orientation.Upright()) {
    TurnPackedRows(rows, stride, w, h, 3, orientation, bgr->data[0], bgr->linesize[0]);
    return true;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(bgr->data[0] + size_t(y) * bgr->linesize[0], rows + size_t(y) * stride, size_t(w) * 3);
  return true;
}

}  // namespace engine
