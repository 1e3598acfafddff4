/*
 * Encodes the filtered frames of one video stream and passes the packets to the muxer's queue.
 * Process() opens the encoder on the first frame, then sends each frame through Encode(); an empty
 * frame drains what the encoder still holds. Opening and closing take the codec tables
 * exclusively, while encoding shares them.
 */
#include "engine/transcode_video_encoder.h"

#include <shared_mutex>

#include "engine/codec_init_lock.h"
#include "engine/transcode_video.h"

namespace engine {

TranscodeVideoEncoder::TranscodeVideoEncoder(const StageSetup& setup, int out_index)
    : TranscodeStage(*setup.ctx, 8), s_(setup), index_(out_index), rate_(OutputFrameRate(setup)) {}

bool TranscodeVideoEncoder::Process(FramePtr frame) {
  if (!frame) {
    if (enc_) Encode(nullptr);
    return false;
  }
  if (!enc_ && !OpenEncoder(*frame)) return false;
  // Clears the type the frame had in the source, so that the encoder chooses its own key frames.
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  return Encode(frame.get());
}

void TranscodeVideoEncoder::Flush() { s_.mux->Input().Push(MuxItem{index_, nullptr, {1, 1}}); }

void TranscodeVideoEncoder::Close() {
  if (!enc_) return;
  auto tables = ExclusiveTablesFor(s_.encoder);
  enc_.reset();
}

bool TranscodeVideoEncoder::OpenEncoder(const AVFrame& first) {
  const TParsedOptions& o = *s_.out;
  enc_.reset(avcodec_alloc_context3(s_.encoder));
  if (!enc_) return Fail("video encoder", "out of memory");
  AVCodecContext* e = enc_.get();
  e->width = first.width;
  e->height = first.height;
  e->pix_fmt = AVPixelFormat(first.format);
  e->time_base = av_inv_q(rate_);
  e->framerate = rate_;
  // Turns a display aspect into a pixel aspect: 16:9 at 720x576 gives 16/9 * 576/720 = 64/45.
  // Without -aspect the frame's own value is kept.
  AVRational sar =
      o.aspect.num > 0 ? av_mul_q(o.aspect, AVRational{e->height, e->width}) : first.sample_aspect_ratio;
  if (sar.num > 0 && sar.den > 0) av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);
  e->sample_aspect_ratio = s_.out_stream->sample_aspect_ratio = sar;
  if (s_.oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  e->thread_count = VideoEncoderThreads(o.threads, ctx_.thread_budget);
  if (o.qscale) {
    e->flags |= AV_CODEC_FLAG_QSCALE;
    // The encoder expects lambda units, 118 per quantizer step, so a qscale of 2 becomes 236.
    e->global_quality = int(FF_QP2LAMBDA * *o.qscale);
  }
  if (o.video_tag) e->codec_tag = o.video_tag;
  std::map<std::string, std::string> defaults = o.video_defaults;
  // merge() keeps keys already present, so the task's own defaults win over the thread defaults.
  defaults.merge(
      EncoderThreadDefaults(s_.encoder->name, e->thread_count, e->height, settings::ProcessorCount()));
  DictPtr dict = EncoderOptions(o.video_opts, defaults);
  int rc = 0;
  {
    auto tables = ExclusiveTablesFor(s_.encoder);
    DictArg arg(dict);
    rc = avcodec_open2(e, s_.encoder, &arg.raw);
  }
  if (rc < 0)
    return Fail("video encoder", std::string("cannot open ") + s_.encoder->name + ": " + AvErrorText(rc));
  if ((rc = avcodec_parameters_from_context(s_.out_stream->codecpar, e)) < 0)
    return Fail("video encoder", AvErrorText(rc));
  s_.out_stream->time_base = e->time_base;
  s_.out_stream->avg_frame_rate = rate_;
  // Comes last, once the stream has its codec parameters and time base, which the muxer needs for
  // the header.
  s_.mux->SetReady(index_);
  return true;
}

// Sends `frame` (null: the end) and hands every packet ready to the muxer.
bool TranscodeVideoEncoder::Encode(const AVFrame* frame) {
  std::vector<PacketPtr> packets;
  int rc = 0;
  {
    // The lock covers only the codec calls. Packets are collected and pushed after its release, so
    // a wait in Push() cannot hold up an encoder that needs the tables exclusively.
    auto tables = SharedTablesFor(s_.encoder);
    rc = avcodec_send_frame(enc_.get(), frame);
    while (rc >= 0) {
      PacketPtr p = MakePacket();
      if (!p) return Fail("video encoder", "out of memory");
      rc = avcodec_receive_packet(enc_.get(), p.get());
      if (rc >= 0) packets.push_back(std::move(p));
    }
  }
  // EAGAIN means the encoder wants another frame and EOF that it is drained; both end the loop
  // normally.
  if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) return Fail("video encoder", AvErrorText(rc));
  for (PacketPtr& p : packets) {
    // One tick of the time base is one frame, 40 ms at 25 fps.
    if (p->duration <= 0) p->duration = 1;
    if (!s_.mux->Input().Push(MuxItem{index_, std::move(p), enc_->time_base})) return false;
  }
  return true;
}

}  // namespace engine
