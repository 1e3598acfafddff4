#include "engine/transcode_hook.h"

#include "engine/packed_picture.h"

namespace engine {

FramePtr MakeBgrFrame(int width, int height) {
  FramePtr f = MakeFrame();
  if (!f) return nullptr;
  const int stride = (width * 3 + 3) & ~3;
  // The padding covers what libswscale reads past the last row.
  f->buf[0] = av_buffer_allocz(size_t(stride) * height + AV_INPUT_BUFFER_PADDING_SIZE);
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
  to_bgr_.reset(sws_getCachedContext(to_bgr_.release(), in_w, in_h, AVPixelFormat(frame->format), in_w, in_h,
                                     AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!to_bgr_) {
    ctx_.Fail(stage, "cannot convert the picture to BGR");
    return nullptr;
  }
  if (!ScaleIntoPacked(to_bgr_.get(), frame, AV_PIX_FMT_BGR24, 3, orientation, bgr->data[0], bgr->linesize[0],
                       scaled_)) {
    ctx_.Fail(stage, "cannot convert the picture to BGR");
    return nullptr;
  }
  if (ctx_.events) {
    THookFrame hf{bgr->data[0], w, h, bgr->linesize[0]};
    std::lock_guard<std::mutex> lock(ctx_.hook_mutex);
    if (point_ == Point::Input) ctx_.events->OnVideoInputHook(ctx_.task, hf, time_us);
    else ctx_.events->OnVideoOutputHook(ctx_.task, hf, time_us);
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
  from_bgr_.reset(sws_getCachedContext(from_bgr_.release(), w, h, AV_PIX_FMT_BGR24, w, h, out_format, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr));
  if (!from_bgr_ || (rc = sws_scale(from_bgr_.get(), bgr->data, bgr->linesize, 0, h, out->data, out->linesize)) < 0) {
    ctx_.Fail(stage, "cannot convert the picture back from BGR");
    return nullptr;
  }
  return out;
}

}  // namespace engine
