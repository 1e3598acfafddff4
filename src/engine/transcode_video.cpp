#include "engine/transcode_video.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace engine {

AVRational OutputFrameRate(const StageSetup& s) {
  AVRational rate = s.out->frame_rate.num > 0 ? s.out->frame_rate : s.in.frame_rate;
  if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000) rate = AVRational{25, 1};
  if (s.encoder->supported_framerates)
    rate = s.encoder->supported_framerates[av_find_nearest_q_idx(rate, s.encoder->supported_framerates)];
  return rate;
}

TranscodeVideo::TranscodeVideo(const StageSetup& setup, TranscodeQueue<FramePtr>& next)
    : TranscodeDecodeStage(setup, "video"),
      next_(next),
      rate_(OutputFrameRate(setup)),
      in_hook_(*setup.ctx, TranscodeHook::Point::Input) {}

void TranscodeVideo::Finish() {
  if (!done_ && graph_) {
    // Close at the end of the last frame, so that fps keeps that frame.
    int rc = av_buffersrc_close(src_, last_end_, AV_BUFFERSRC_FLAG_PUSH);
    if (rc < 0) return (void)Fail("filter", AvErrorText(rc));
    if (!PullFiltered() && ctx_.stop) return;
  }
  next_.Push(nullptr);
}

bool TranscodeVideo::Decoded(AVFrame* frame) {
  int64_t ts = frame->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame->pts;
  if (ts == AV_NOPTS_VALUE) ts = next_pts_;
  const AVRational tb = s_.in.time_base;
  const int64_t rel = ts - av_rescale_q(s_.offset_us, AV_TIME_BASE_Q, tb);
  next_pts_ = ts + 1;
  if (rel < 0) {
    av_frame_unref(frame);
    return true;  // before -ss
  }
  const AVPixelFormat source_format = AVPixelFormat(frame->format);
  frame->pts = rel;
  const int64_t length = frame->pkt_duration > 0 ? frame->pkt_duration : av_rescale_q(1, av_inv_q(rate_), tb);
  last_end_ = std::max(last_end_, rel + length);
  FramePtr hooked;
  AVFrame* feed = frame;
  if (s_.input_hook) {
    int64_t source_us = av_rescale_q(ts, tb, AV_TIME_BASE_Q) - s_.source_start_us;
    bool skip = false;  // nothing for the hook in this frame
    if (!s_.in.orientation.Upright() || !HookBandFormat(source_format)) {
      // A turned picture is set upright for the hook, and so not turned
      // again in the graph.
      hooked = in_hook_.Apply(frame, source_us, AV_PIX_FMT_BGR24, s_.in.orientation);
    } else {
      // The filters always get the source's format; the hook says which
      // rows it wants, if any.
      int first = 0;
      if (ctx_.events) {
        std::lock_guard<std::mutex> lock(ctx_.hook_mutex);  // the hook's state, as for its calls
        first = ctx_.events->VideoInputHookFirstRow(ctx_.task, frame->height, source_us);
      }
      if (first <= 0)
        hooked = in_hook_.Apply(frame, source_us, source_format);
      else if (first < frame->height)
        hooked = in_hook_.ApplyBand(frame, source_us, first);
      else
        skip = true;
    }
    if (!skip && !hooked) return false;
    if (hooked) feed = hooked.get();
  }
  if (!graph_ && !CreateGraph(feed, source_format)) return false;
  int rc = av_buffersrc_add_frame_flags(src_, feed, 0);
  av_frame_unref(frame);
  if (rc < 0) return Fail("filter", AvErrorText(rc));
  return PullFiltered();
}

bool TranscodeVideo::CreateGraph(const AVFrame* first, AVPixelFormat source_format) {
  const TParsedOptions& o = *s_.out;
  enc_format_ = o.pix_fmt;
  if (enc_format_ == AV_PIX_FMT_NONE)
    enc_format_ = s_.encoder->pix_fmts
                      ? avcodec_find_best_pix_fmt_of_list(s_.encoder->pix_fmts, source_format, 0, nullptr)
                      : source_format;
  // DV takes 4:2:0 only for PAL; NTSC frames must be 4:1:1.
  if (o.pix_fmt == AV_PIX_FMT_NONE && s_.encoder->id == AV_CODEC_ID_DVVIDEO &&
      enc_format_ == AV_PIX_FMT_YUV420P && (o.height ? o.height : first->height) == 480)
    enc_format_ = AV_PIX_FMT_YUV411P;
  graph_.reset(avfilter_graph_alloc());
  if (!graph_) return Fail("filter", "out of memory");
  graph_->scale_sws_opts = av_strdup("flags=bicubic");
  graph_->nb_threads =
      FilterThreads(first->width, first->height, ctx_.thread_budget, settings::ProcessorCount());
  const bool turned_by_hook = s_.input_hook && s_.in.orientation.Transpose;
  AVRational sar = first->sample_aspect_ratio.num                  ? first->sample_aspect_ratio
                   : turned_by_hook && s_.in.sample_aspect.num > 0 ? av_inv_q(s_.in.sample_aspect)
                                                                   : s_.in.sample_aspect;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
  char args[256];
  snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", first->width,
           first->height, first->format, s_.in.time_base.num, s_.in.time_base.den, sar.num, sar.den);
  int rc =
      avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_.get());
  if (rc >= 0)
    rc = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                      graph_.get());
  if (rc < 0) return Fail("filter", AvErrorText(rc));
  // Pictures are turned upright first (as the ffmpeg tool's autorotate
  // does), so that crop, scale and pad work on what the viewer sees.
  std::string chain = s_.input_hook ? "" : s_.in.orientation.FilterChain();
  auto add = [&chain](const std::string& f) { chain += (chain.empty() ? "" : ",") + f; };
  if (!o.video_filters.empty()) add(o.video_filters);
  if (o.width > 0 && o.height > 0) add("scale=" + std::to_string(o.width) + ":" + std::to_string(o.height));
  // Subsampled chroma needs even sizes (x264 and Xvid refuse odd ones):
  // an odd side grows by one, and scale keeps the display aspect.
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(enc_format_);
  if (desc && (desc->log2_chroma_w || desc->log2_chroma_h))
    add(std::string("scale=") + (desc->log2_chroma_w ? "ceil(iw/2)*2" : "iw") + ":" +
        (desc->log2_chroma_h ? "ceil(ih/2)*2" : "ih"));
  add("fps=" + std::to_string(rate_.num) + "/" + std::to_string(rate_.den));
  add(std::string("format=") + av_get_pix_fmt_name(enc_format_));
  std::string error;
  if (!LinkFilterChain(graph_.get(), src_, sink_, chain, error)) return Fail("filter", error);
  return true;
}

bool TranscodeVideo::PullFiltered() {
  const AVRational tb = av_buffersink_get_time_base(sink_);
  for (;;) {
    bool failed = false;
    FramePtr f = PullFrame(sink_, failed);
    if (!f) return !failed;
    const int64_t out_us = av_rescale_q(f->pts, tb, AV_TIME_BASE_Q);
    if (s_.duration_us >= 0 && out_us >= s_.duration_us) {
      done_ = true;
      return false;
    }
    f->pts = av_rescale_q(f->pts, tb, av_inv_q(rate_));
    if (!next_.Push(std::move(f))) return false;
  }
}

}  // namespace engine
