/*
 * Turns decoded audio frames into encoded packets and queues them for the muxer. The first frame
 * that reaches past the start offset settles the encoder's format, rate and layout, builds the
 * filter graph towards them and opens the encoder. From then on each frame goes into the graph,
 * and what comes out is restamped in the encoder's time base, held to the duration limit and
 * encoded. At the end the graph is drained before the encoder, and an item without a packet closes
 * the stream at the muxer.
 */
#include "engine/transcode_audio.h"

#include <cstdlib>

#include "engine/number_text.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace engine {
namespace {

// Keeps the default layout for `channels` when the encoder lists none or lists that one. Otherwise
// it takes the listed layout with the most channels that does not exceed the count, or the first
// listed when all are larger: 6 channels on an encoder with mono and stereo become stereo.
void ChooseLayout(const AVCodec* c, int channels, AVChannelLayout& out) {
  av_channel_layout_default(&out, channels);
  if (!c->ch_layouts) return;
  const AVChannelLayout* best = nullptr;
  for (const AVChannelLayout* l = c->ch_layouts; l->nb_channels; ++l) {
    if (!av_channel_layout_compare(l, &out)) return;
    if (l->nb_channels <= channels && (!best || l->nb_channels > best->nb_channels)) best = l;
  }
  av_channel_layout_uninit(&out);
  av_channel_layout_copy(&out, best ? best : &c->ch_layouts[0]);
}

}  // namespace

AVSampleFormat ChooseFormat(const AVCodec* c, AVSampleFormat wanted, AVSampleFormat source) {
  if (!c->sample_fmts) return wanted != AV_SAMPLE_FMT_NONE ? wanted : source;
  // Two passes, so that `wanted` wins even where the source's format is listed before it.
  for (const AVSampleFormat* f = c->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == wanted) return *f;
  for (const AVSampleFormat* f = c->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == source) return *f;
  return c->sample_fmts[0];
}

int ChooseRate(const AVCodec* c, int wanted) {
  if (!c->supported_samplerates) return wanted;
  int best = c->supported_samplerates[0];
  // The list ends with 0. On a tie the earlier entry stays: for 44100, 48000 (3900 away) beats
  // 32000 (12100 away).
  for (const int* r = c->supported_samplerates; *r; ++r)
    if (std::abs(*r - wanted) < std::abs(best - wanted)) best = *r;
  return best;
}

TranscodeAudio::TranscodeAudio(const StageSetup& setup, int out_index)
    : TranscodeDecodeStage(setup, "audio"), index_(out_index) {}

void TranscodeAudio::Finish() {
  if (graph_) {
    if (!done_) {
      // A null frame marks the end of the input, so the filters release the samples they still
      // hold.
      int rc = av_buffersrc_add_frame(src_, nullptr);
      if (rc < 0) return (void)Fail("filter", AvErrorText(rc));
      // PullFiltered also returns false on reaching the duration limit, and then the encoder must
      // still be drained; only a stopped task leaves here.
      if (!PullFiltered() && ctx_.stop) return;
    }
    if (!Encode(nullptr)) return;
  }
  s_.mux->Input().Push(MuxItem{index_, nullptr, {1, 1}});
}

bool TranscodeAudio::Decoded(AVFrame* frame) {
  const AVRational tb = s_.in.time_base;
  int64_t ts = frame->best_effort_timestamp;
  // A frame without a timestamp continues where the previous one ended, or begins at the source's
  // start if it is the first. next_pts_ therefore advances for dropped frames too.
  if (ts == AV_NOPTS_VALUE)
    ts = next_pts_ != AV_NOPTS_VALUE ? next_pts_ : av_rescale_q(s_.source_start_us, AV_TIME_BASE_Q, tb);
  next_pts_ = ts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, tb);
  const int64_t rel = ts - av_rescale_q(s_.offset_us, AV_TIME_BASE_Q, tb);
  // Only a frame that ends at or before the offset is dropped; one that straddles it stays whole
  // with a negative pts. With a 1/48000 time base and an offset of 1 s, 1024 samples at 46976 end
  // at 48000 and go, while at 47000 they end at 48024 and stay, with pts -1000.
  if (next_pts_ - av_rescale_q(s_.offset_us, AV_TIME_BASE_Q, tb) <= 0) {
    av_frame_unref(frame);
    return true;  // wholly before -ss
  }
  frame->pts = rel;
  if (!graph_ && (!CreateGraph(frame) || !OpenEncoder())) return false;
  int rc = av_buffersrc_add_frame_flags(src_, frame, 0);
  // The graph takes over the frame's reference on success; this releases it when the graph refused
  // the frame.
  av_frame_unref(frame);
  if (rc < 0) return Fail("filter", AvErrorText(rc));
  return PullFiltered();
}

bool TranscodeAudio::CreateGraph(const AVFrame* first) {
  const TParsedOptions& o = *s_.out;
  AVSampleFormat source = AVSampleFormat(first->format);
  enc_format_ = ChooseFormat(s_.encoder, o.sample_fmt, source);
  enc_rate_ = ChooseRate(s_.encoder, o.sample_rate > 0 ? o.sample_rate : first->sample_rate);
  ChooseLayout(s_.encoder, o.channels > 0 ? o.channels : first->ch_layout.nb_channels, enc_layout_);
  graph_.reset(avfilter_graph_alloc());
  if (!graph_) return Fail("filter", "out of memory");
  char layout[128] = {0}, args[512];
  AVChannelLayout in_layout{};
  // A decoder may give a channel count without an order; the source filter is then told the
  // default layout for that count.
  if (first->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in_layout, first->ch_layout.nb_channels);
  else
    av_channel_layout_copy(&in_layout, &first->ch_layout);
  av_channel_layout_describe(&in_layout, layout, sizeof layout);
  av_channel_layout_uninit(&in_layout);
  snprintf(args, sizeof args, "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
           s_.in.time_base.num, s_.in.time_base.den, first->sample_rate, av_get_sample_fmt_name(source),
           layout);
  int rc =
      avfilter_graph_create_filter(&src_, avfilter_get_by_name("abuffer"), "in", args, nullptr, graph_.get());
  if (rc >= 0)
    rc = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                      graph_.get());
  if (rc < 0) return Fail("filter", AvErrorText(rc));
  std::string chain;
  // 256 is unchanged volume and adds no filter; 128 gives a factor of 0.5.
  if (o.volume != 256) chain = "volume=" + NumberText(o.volume / 256.0) + ",";
  av_channel_layout_describe(&enc_layout_, layout, sizeof layout);
  chain += std::string("aformat=sample_fmts=") + av_get_sample_fmt_name(enc_format_) +
           ":sample_rates=" + std::to_string(enc_rate_) + ":channel_layouts=" + layout;
  std::string error;
  if (!LinkFilterChain(graph_.get(), src_, sink_, chain, error)) return Fail("filter", error);
  return true;
}

// Needs CreateGraph first: it uses the format, rate and layout chosen there and sets the frame
// size on its sink.
bool TranscodeAudio::OpenEncoder() {
  const TParsedOptions& o = *s_.out;
  enc_.reset(avcodec_alloc_context3(s_.encoder));
  if (!enc_) return Fail("encoder", "out of memory");
  AVCodecContext* e = enc_.get();
  e->sample_fmt = enc_format_;
  e->sample_rate = enc_rate_;
  av_channel_layout_copy(&e->ch_layout, &enc_layout_);
  e->time_base = AVRational{1, enc_rate_};
  e->thread_count = ctx_.thread_budget;
  if (s_.oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  DictPtr dict = EncoderOptions(o.audio_opts, o.audio_defaults);
  int rc;
  {
    DictArg arg(dict);
    rc = avcodec_open2(e, s_.encoder, &arg.raw);
  }
  if (rc < 0) return Fail("encoder", std::string("cannot open ") + s_.encoder->name + ": " + AvErrorText(rc));
  // Copied after opening, because the encoder fills in its extradata and frame size only then.
  if ((rc = avcodec_parameters_from_context(s_.out_stream->codecpar, e)) < 0)
    return Fail("encoder", AvErrorText(rc));
  // Must come before the first pull: the sink then hands out frames of exactly this many samples,
  // except for a shorter last one.
  if (!(s_.encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && e->frame_size > 0)
    av_buffersink_set_frame_size(sink_, unsigned(e->frame_size));
  s_.out_stream->time_base = e->time_base;
  // Comes last, once the stream's parameters and time base are complete.
  s_.mux->SetReady(index_);
  return true;
}

bool TranscodeAudio::PullFiltered() {
  const AVRational tb = av_buffersink_get_time_base(sink_);
  for (;;) {
    bool failed = false;
    FramePtr f = PullFrame(sink_, failed);
    if (!f) return !failed;
    int64_t pts = av_rescale_q(f->pts, tb, enc_->time_base);
    f->pts = pts;
    // For a limit of 1 s at 48000 Hz, a frame of 1024 samples at 47616 is cut to 384, and one at
    // 48000 ends the stage.
    if (s_.duration_us >= 0) {
      const int64_t end = av_rescale_q(s_.duration_us, AV_TIME_BASE_Q, enc_->time_base);
      if (pts >= end) {
        done_ = true;
        return false;
      }
      // Cut the last frame at -t where the encoder takes any frame size.
      if (pts + f->nb_samples > end && (s_.encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        f->nb_samples = int(end - pts);
    }
    if (!Encode(f.get())) return false;
  }
}

// Takes out every packet that is ready after each send, so the encoder has room for the next
// frame. A null `frame` starts the draining, which runs until AVERROR_EOF.
bool TranscodeAudio::Encode(AVFrame* frame) {
  int rc = avcodec_send_frame(enc_.get(), frame);
  if (rc < 0) return Fail("encoder", AvErrorText(rc));
  for (;;) {
    PacketPtr p = MakePacket();
    if (!p) return Fail("encoder", "out of memory");
    rc = avcodec_receive_packet(enc_.get(), p.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return Fail("encoder", AvErrorText(rc));
    if (!s_.mux->Input().Push(MuxItem{index_, std::move(p), enc_->time_base})) return false;
  }
}

}  // namespace engine
