// The input hook on a band of rows: a subtitle changes only the bottom of
// the picture, so only those rows make the trip to BGR and back.
#include <cstring>

#include "engine/packed_picture.h"
#include "engine/transcode_hook.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace engine {
namespace {

// `frame`'s rows from `y0` as a picture of their own (no buffers owned).
void BandView(const AVFrame* frame, int y0, AVFrame& view) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  view.width = frame->width;
  view.height = frame->height - y0;
  view.format = frame->format;
  for (int p = 0; p < AV_NUM_DATA_POINTERS && frame->data[p]; ++p) {
    const bool chroma = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
    const int rows = chroma ? y0 >> d->log2_chroma_h : y0;
    view.data[p] = frame->data[p] + ptrdiff_t(rows) * frame->linesize[p];
    view.linesize[p] = frame->linesize[p];
  }
}

}  // namespace

bool HookBandFormat(AVPixelFormat f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
  if (!d || (d->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
    return false;
  return sws_isSupportedInput(f) && sws_isSupportedOutput(f);
}

FramePtr TranscodeHook::ApplyBand(AVFrame* frame, int64_t time_us, int first_row) {
  const int w = frame->width, h = frame->height;
  const int align = 1 << av_pix_fmt_desc_get(AVPixelFormat(frame->format))->log2_chroma_h;
  const int y0 = std::clamp(first_row, 0, h - 1) / align * align;
  const int bh = h - y0;
  // The picture stays with this object (the filters get the source's
  // format), so one buffer serves every frame; rows above the band stay zero.
  if (!band_bgr_ || band_bgr_->width != w || band_bgr_->height != h) band_bgr_ = MakeBgrFrame(w, h);
  if (!band_bgr_) return ctx_.Fail("input hook", "out of memory"), nullptr;
  AVFrame* bgr = band_bgr_.get();
  AVFrame src_band{};
  BandView(frame, y0, src_band);
  const AVPixelFormat format = AVPixelFormat(frame->format);
  band_to_bgr_.reset(sws_getCachedContext(band_to_bgr_.release(), w, bh, format, w, bh, AV_PIX_FMT_BGR24,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr));
  uint8_t* rows = bgr->data[0] + ptrdiff_t(y0) * bgr->linesize[0];
  if (!band_to_bgr_ || !ScaleIntoPacked(band_to_bgr_.get(), &src_band, AV_PIX_FMT_BGR24, 3,
                                        DisplayOrientation{}, rows, bgr->linesize[0], scaled_))
    return ctx_.Fail("input hook", "cannot convert the picture to BGR"), nullptr;
  if (ctx_.events) {
    THookFrame hf{bgr->data[0], w, h, bgr->linesize[0]};
    std::lock_guard<std::mutex> lock(ctx_.hook_mutex);
    ctx_.events->OnVideoInputHook(ctx_.task, hf, time_us);
  }
  // The decoder may still refer to its picture: the band is written into
  // a copy when the frame is shared.
  FramePtr out(av_frame_clone(frame));
  int rc = out ? av_frame_make_writable(out.get()) : AVERROR(ENOMEM);
  if (rc < 0) return ctx_.Fail("input hook", "out of memory: " + AvErrorText(rc)), nullptr;
  AVFrame dst_band{};
  BandView(out.get(), y0, dst_band);
  band_from_bgr_.reset(sws_getCachedContext(band_from_bgr_.release(), w, bh, AV_PIX_FMT_BGR24, w, bh, format,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr));
  const uint8_t* src[4] = {rows, nullptr, nullptr, nullptr};
  const int stride[4] = {bgr->linesize[0], 0, 0, 0};
  if (!band_from_bgr_ ||
      sws_scale(band_from_bgr_.get(), src, stride, 0, bh, dst_band.data, dst_band.linesize) < 0)
    return ctx_.Fail("input hook", "cannot convert the picture back from BGR"), nullptr;
  return out;
}

}  // namespace engine
