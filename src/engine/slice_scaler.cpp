#include "engine/slice_scaler.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

namespace engine {

namespace {

// libswscale's own converter from BGR24 to 4:2:0 (even widths, no accurate
// rounding) does the last two rows of what it is given in plain C, which
// rounds otherwise: cut into slices, every slice's last rows would differ
// from the same picture converted whole. It is fast on one thread.
bool SlicesChangeTheResult(const AVFrame* src, const AVFrame* dst) {
  return src->format == AV_PIX_FMT_BGR24 &&
         (dst->format == AV_PIX_FMT_YUV420P || dst->format == AV_PIX_FMT_YUVA420P) &&
         src->width == dst->width && src->height == dst->height && src->width % 2 == 0;
}

}  // namespace

bool SliceScaler::Scale(const AVFrame* src, AVFrame* dst, int threads) {
  if (threads != 1 && SlicesChangeTheResult(src, dst)) threads = 1;
  const int key[7] = {src->width, src->height, src->format, dst->width, dst->height, dst->format, threads};
  if (!sws_ || !std::equal(key, key + 7, key_)) {
    sws_.reset(sws_alloc_context());
    SwsContext* c = sws_.get();
    // The options sws_getContext sets, plus the thread count it has no room for.
    if (!c || av_opt_set_int(c, "srcw", src->width, 0) < 0 || av_opt_set_int(c, "srch", src->height, 0) < 0 ||
        av_opt_set_pixel_fmt(c, "src_format", AVPixelFormat(src->format), 0) < 0 ||
        av_opt_set_int(c, "dstw", dst->width, 0) < 0 || av_opt_set_int(c, "dsth", dst->height, 0) < 0 ||
        av_opt_set_pixel_fmt(c, "dst_format", AVPixelFormat(dst->format), 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0 || av_opt_set_int(c, "threads", threads, 0) < 0 ||
        sws_init_context(c, nullptr, nullptr) < 0) {
      sws_.reset();
      return false;
    }
    std::copy(key, key + 7, key_);
  }
  return sws_scale_frame(sws_.get(), dst, src) >= 0;
}

}  // namespace engine
