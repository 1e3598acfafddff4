#include "engine/transcode_video.h"

#include <shared_mutex>
#include <vector>

#include "engine/codec_init_lock.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace engine {

TranscodeVideo::TranscodeVideo(const StageSetup& setup, int out_index)
    : s_(setup),
      index_(out_index),
      packets_(64, setup.ctx->stop),
      frames_(8, setup.ctx->stop),
      errors_(*setup.ctx),
      in_hook_(*setup.ctx, TranscodeHook::Point::Input),
      out_hook_(*setup.ctx, TranscodeHook::Point::Output) {}

bool TranscodeVideo::Open(std::string& error) {
  dec_ = OpenDecoder(s_.in, s_.ctx->thread_budget, error);
  if (!dec_) return false;
  rate_ = s_.out->frame_rate.num > 0 ? s_.out->frame_rate : s_.in.frame_rate;
  if (rate_.num <= 0 || rate_.den <= 0 || av_q2d(rate_) > 1000) rate_ = AVRational{25, 1};
  if (s_.encoder->supported_framerates) rate_ = s_.encoder->supported_framerates[av_find_nearest_q_idx(rate_, s_.encoder->supported_framerates)];
  return true;
}

void TranscodeVideo::RunDecode() {
  PriorityScope scope(s_.ctx->priority);
  FramePtr frame = MakeFrame();
  if (!frame) {
    Fail("video decoder", "out of memory");
    return;
  }
  bool more = true;
  while (more && !done_) {
    std::optional<PacketPtr> p = packets_.Pop();
    if (!p) return;  // stopped
    const bool eos = !*p;
    if (!eos) errors_.Packet();
    int rc = avcodec_send_packet(dec_.get(), eos ? nullptr : p->get());
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && !errors_.Drop())
      return (void)Fail("video decoder", "too many damaged packets: " + AvErrorText(rc));
    while (more && (rc = avcodec_receive_frame(dec_.get(), frame.get())) >= 0) more = HandleDecoded(frame.get());
    if (more && rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && !errors_.Drop())
      return (void)Fail("video decoder", "too many damaged packets: " + AvErrorText(rc));
    if (s_.ctx->stop) return;
    if (eos) break;
  }
  packets_.Close();
  if (!errors_.Tolerable())
    return (void)Fail("video decoder", std::to_string(errors_.Dropped()) + " damaged packets, too many to drop");
  if (!done_ && graph_) {
    // Close at the end of the last frame, so that fps keeps that frame.
    int rc = av_buffersrc_close(src_, last_end_, AV_BUFFERSRC_FLAG_PUSH);
    if (rc < 0) return (void)Fail("video filter", AvErrorText(rc));
    if (!PullFiltered() && s_.ctx->stop) return;
  }
  frames_.Push(nullptr);
}

bool TranscodeVideo::HandleDecoded(AVFrame* frame) {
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
      if (s_.ctx->events) {
        std::lock_guard<std::mutex> lock(s_.ctx->hook_mutex);  // the hook's state, as for its calls
        first = s_.ctx->events->VideoInputHookFirstRow(s_.ctx->task, frame->height, source_us);
      }
      if (first <= 0) hooked = in_hook_.Apply(frame, source_us, source_format);
      else if (first < frame->height) hooked = in_hook_.ApplyBand(frame, source_us, first);
      else skip = true;
    }
    if (!skip && !hooked) return false;
    if (hooked) feed = hooked.get();
  }
  if (!graph_ && (!CreateGraph(feed, source_format) || !OpenEncoder())) return false;
  int rc = av_buffersrc_add_frame_flags(src_, feed, 0);
  av_frame_unref(frame);
  if (rc < 0) return Fail("video filter", AvErrorText(rc));
  return PullFiltered();
}

bool TranscodeVideo::CreateGraph(const AVFrame* first, AVPixelFormat source_format) {
  const TParsedOptions& o = *s_.out;
  enc_format_ = o.pix_fmt;
  if (enc_format_ == AV_PIX_FMT_NONE)
    enc_format_ = s_.encoder->pix_fmts ? avcodec_find_best_pix_fmt_of_list(s_.encoder->pix_fmts, source_format, 0, nullptr)
                                       : source_format;
  // DV takes 4:2:0 only for PAL; NTSC frames must be 4:1:1.
  if (o.pix_fmt == AV_PIX_FMT_NONE && s_.encoder->id == AV_CODEC_ID_DVVIDEO && enc_format_ == AV_PIX_FMT_YUV420P &&
      (o.height ? o.height : first->height) == 480)
    enc_format_ = AV_PIX_FMT_YUV411P;
  graph_.reset(avfilter_graph_alloc());
  if (!graph_) return Fail("video filter", "out of memory");
  graph_->scale_sws_opts = av_strdup("flags=bicubic");
  const bool turned_by_hook = s_.input_hook && s_.in.orientation.Transpose;
  AVRational sar = first->sample_aspect_ratio.num ? first->sample_aspect_ratio
                   : turned_by_hook && s_.in.sample_aspect.num > 0 ? av_inv_q(s_.in.sample_aspect)
                                                                   : s_.in.sample_aspect;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
  char args[256];
  snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", first->width,
           first->height, first->format, s_.in.time_base.num, s_.in.time_base.den, sar.num, sar.den);
  int rc = avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_.get());
  if (rc >= 0) rc = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_.get());
  if (rc < 0) return Fail("video filter", AvErrorText(rc));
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
  if (!LinkFilterChain(graph_.get(), src_, sink_, chain, error)) return Fail("video filter", error);
  return true;
}

bool TranscodeVideo::OpenEncoder() {
  const TParsedOptions& o = *s_.out;
  enc_.reset(avcodec_alloc_context3(s_.encoder));
  if (!enc_) return Fail("video encoder", "out of memory");
  AVCodecContext* e = enc_.get();
  e->width = av_buffersink_get_w(sink_);
  e->height = av_buffersink_get_h(sink_);
  e->pix_fmt = AVPixelFormat(av_buffersink_get_format(sink_));
  e->time_base = av_inv_q(rate_);
  e->framerate = rate_;
  AVRational sar = o.aspect.num > 0 ? av_mul_q(o.aspect, AVRational{e->height, e->width})
                                    : av_buffersink_get_sample_aspect_ratio(sink_);
  if (sar.num > 0 && sar.den > 0) av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);
  e->sample_aspect_ratio = s_.out_stream->sample_aspect_ratio = sar;
  if (s_.oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  e->thread_count = VideoEncoderThreads(o.threads, s_.ctx->thread_budget);
  if (o.qscale) {
    e->flags |= AV_CODEC_FLAG_QSCALE;
    e->global_quality = int(FF_QP2LAMBDA * *o.qscale);
  }
  if (o.video_tag) e->codec_tag = o.video_tag;
  DictPtr dict = EncoderOptions(o.video_opts, o.video_defaults);
  int rc = 0;
  {
    std::unique_lock<std::shared_mutex> tables(GlobalTablesLock(), std::defer_lock);
    if (SharesGlobalTables(s_.encoder)) tables.lock();
    DictArg arg(dict);
    rc = avcodec_open2(e, s_.encoder, &arg.raw);
  }
  if (rc < 0) return Fail("video encoder", std::string("cannot open ") + s_.encoder->name + ": " + AvErrorText(rc));
  if ((rc = avcodec_parameters_from_context(s_.out_stream->codecpar, e)) < 0) return Fail("video encoder", AvErrorText(rc));
  s_.out_stream->time_base = e->time_base;
  s_.out_stream->avg_frame_rate = rate_;
  s_.mux->SetReady(index_);
  return true;
}

bool TranscodeVideo::PullFiltered() {
  const AVRational tb = av_buffersink_get_time_base(sink_);
  for (;;) {
    FramePtr f = MakeFrame();
    if (!f) return Fail("video filter", "out of memory");
    int rc = av_buffersink_get_frame(sink_, f.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return Fail("video filter", AvErrorText(rc));
    const int64_t out_us = av_rescale_q(f->pts, tb, AV_TIME_BASE_Q);
    if (s_.duration_us >= 0 && out_us >= s_.duration_us) {
      done_ = true;
      return false;
    }
    f->pts = av_rescale_q(f->pts, tb, enc_->time_base);
    if (s_.output_hook) {
      f = out_hook_.Apply(f.get(), out_us, enc_format_);
      if (!f) return false;
    }
    f->pict_type = AV_PICTURE_TYPE_NONE;
    if (!frames_.Push(std::move(f))) return false;
  }
}

void TranscodeVideo::RunEncode() {
  PriorityScope scope(s_.ctx->priority);
  for (;;) {
    std::optional<FramePtr> f = frames_.Pop();
    if (!f) return;
    if (!enc_) break;  // no frame ever reached the encoder
    std::vector<PacketPtr> packets;
    int rc = 0;
    {
      std::shared_lock<std::shared_mutex> tables(GlobalTablesLock(), std::defer_lock);
      if (SharesGlobalTables(s_.encoder)) tables.lock();
      rc = avcodec_send_frame(enc_.get(), f->get());
      for (; rc >= 0;) {
        PacketPtr p = MakePacket();
        rc = avcodec_receive_packet(enc_.get(), p.get());
        if (rc >= 0) packets.push_back(std::move(p));
      }
    }
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) return (void)Fail("video encoder", AvErrorText(rc));
    for (PacketPtr& p : packets) {
      if (p->duration <= 0) p->duration = 1;
      if (!s_.mux->Queue().Push(MuxItem{index_, std::move(p), enc_->time_base})) return;
    }
    if (!*f) break;
  }
  s_.mux->Queue().Push(MuxItem{index_, nullptr, {1, 1}});
}

}  // namespace engine
