/*
 * Turns the decoded audio of successive parts into one stream of encoder frames on a single sample
 * timeline. Open comes first, then BeginPart, Packet and EndPart for each part, and Finish at the
 * end; SetMuxer must be called before packets come out. A packet passes through Decode, Place,
 * Append, Encode and Send to the muxer, all on the caller's thread. The stages share held_, whose
 * first sample lies at held_start_; both outlive a part, so frames may span the seam between two
 * parts. Failures are recorded in ctx_ and returned as false or -1.
 */
#include "engine/transcode_join_audio.h"

#include <algorithm>

#include "engine/transcode_audio.h"
#include "engine/transcode_stage.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace engine {
namespace {

// Replaces an unspecified or custom channel order with the default layout for its channel count,
// taking at least one channel; six unspecified channels become 5.1. Both the encoder and the
// resampler get their layouts through here, so they are normalized alike.
void LayoutOf(const AVChannelLayout& in, AVChannelLayout& out) {
  if (in.order == AV_CHANNEL_ORDER_UNSPEC || in.order == AV_CHANNEL_ORDER_CUSTOM)
    av_channel_layout_default(&out, std::max(1, in.nb_channels));
  else
    av_channel_layout_copy(&out, &in);
}

}  // namespace

JoinAudio::JoinAudio(TranscodeContext& ctx, int out_stream) : ctx_(ctx), out_(out_stream) {}

JoinAudio::~JoinAudio() = default;

bool JoinAudio::Open(const AVCodecParameters* first, const std::string& encoder, AVStream* st, int bit_rate,
                     bool global_header) {
  const AVCodec* codec =
      encoder.empty() ? avcodec_find_encoder(first->codec_id) : avcodec_find_encoder_by_name(encoder.c_str());
  if (!codec) return ctx_.Fail("join", "no audio encoder for the parts' codec"), false;
  enc_.reset(avcodec_alloc_context3(codec));
  if (!enc_) return ctx_.Fail("join", "out of memory"), false;
  AVCodecContext* e = enc_.get();
  e->sample_fmt = ChooseFormat(codec, AV_SAMPLE_FMT_NONE, AVSampleFormat(first->format));
  e->sample_rate = ChooseRate(codec, first->sample_rate > 0 ? first->sample_rate : 44100);
  LayoutOf(first->ch_layout, e->ch_layout);
  e->bit_rate = bit_rate > 0 ? bit_rate : first->bit_rate > 0 ? first->bit_rate : 128000;
  // One tick is one sample, so held_start_ can serve directly as a frame's pts.
  e->time_base = AVRational{1, e->sample_rate};
  e->thread_count = ctx_.thread_budget;
  // Has to be set before avcodec_open2, which then puts the codec headers in extradata, from where
  // they are copied to the stream's parameters below.
  if (global_header) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(e, codec, nullptr);
  if (rc < 0)
    return ctx_.Fail("join", std::string("cannot open ") + codec->name + ": " + AvErrorText(rc)), false;
  if ((rc = avcodec_parameters_from_context(st->codecpar, e)) < 0)
    return ctx_.Fail("join", AvErrorText(rc)), false;
  st->time_base = e->time_base;
  // unit_ is the byte step of one sample position within a plane. Planar float stereo gives two
  // planes of 4 bytes; packed 16-bit stereo gives one plane of 2 * 2 = 4 bytes.
  const bool planar = av_sample_fmt_is_planar(e->sample_fmt);
  planes_ = planar ? e->ch_layout.nb_channels : 1;
  unit_ = av_get_bytes_per_sample(e->sample_fmt) * (planar ? 1 : e->ch_layout.nb_channels);
  held_.assign(size_t(planes_), {});
  return true;
}

int64_t JoinAudio::Samples(int64_t us) const { return av_rescale(us, enc_->sample_rate, AV_TIME_BASE); }

// Starts a part with a fresh decoder but leaves held_ alone, since it may still hold the tail of
// the previous part. The resampler is only cleared here: Place builds it from the first decoded
// frame, whose format, rate and layout are the real ones.
bool JoinAudio::BeginPart(const AVCodecParameters* par, AVRational time_base, int64_t start_us) {
  swr_.reset();
  dec_.reset();
  part_tb_ = time_base;
  part_start_ = Samples(start_us);
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return ctx_.Fail("join", "no decoder for the audio of a part"), false;
  dec_.reset(avcodec_alloc_context3(codec));
  if (!dec_ || avcodec_parameters_to_context(dec_.get(), par) < 0)
    return ctx_.Fail("join", "cannot set up an audio decoder"), false;
  // The decoder needs this to move timestamps forward when it discards priming samples; without
  // it, Place would position the first samples wrongly.
  dec_->pkt_timebase = time_base;
  int rc = avcodec_open2(dec_.get(), codec, nullptr);
  if (rc < 0) return ctx_.Fail("join", "cannot open the audio decoder: " + AvErrorText(rc)), false;
  return true;
}

bool JoinAudio::Packet(AVPacket* p) { return Decode(p); }

// A null packet drains the decoder at the end of a part. Reading until the decoder asks for more
// input leaves it ready for the next packet. A decoding error ends this call without failing the
// join.
bool JoinAudio::Decode(AVPacket* p) {
  if (!dec_) return true;
  int rc = avcodec_send_packet(dec_.get(), p);
  // A damaged packet is left out; the timeline keeps the next one in place.
  if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && p) return true;
  FramePtr f = MakeFrame();
  if (!f) return ctx_.Fail("join", "out of memory"), false;
  for (;;) {
    rc = avcodec_receive_frame(dec_.get(), f.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return true;
    const bool ok = Place(f.get());
    av_frame_unref(f.get());
    if (!ok) return false;
  }
}

// Converts a frame and appends it where its timestamp says. A null frame drains the resampler and
// needs an existing swr_, which EndPart checks; those samples have no timestamp and simply follow
// the held ones.
bool JoinAudio::Place(const AVFrame* frame) {
  AVCodecContext* e = enc_.get();
  if (!swr_) {
    AVChannelLayout in{};
    LayoutOf(frame->ch_layout, in);
    SwrContext* s = nullptr;
    int rc = swr_alloc_set_opts2(&s, &e->ch_layout, e->sample_fmt, e->sample_rate, &in,
                                 AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    swr_.reset(s);
    if (rc < 0 || swr_init(s) < 0) return ctx_.Fail("join", "cannot convert the audio of a part"), false;
  }
  // An upper bound that includes samples buffered in the resampler; the count really written is n.
  const int capacity = swr_get_out_samples(swr_.get(), frame ? frame->nb_samples : 0);
  if (capacity <= 0) return true;
  uint8_t** out = nullptr;
  if (av_samples_alloc_array_and_samples(&out, nullptr, e->ch_layout.nb_channels, capacity, e->sample_fmt,
                                         0) < 0)
    return ctx_.Fail("join", "out of memory"), false;
  const int n =
      swr_convert(swr_.get(), out, capacity, frame ? (const uint8_t**)frame->extended_data : nullptr,
                  frame ? frame->nb_samples : 0);
  const int64_t held_end = held_start_ + int64_t(held_[0].size() / size_t(unit_));
  int64_t skip = 0;
  const int64_t ts = frame ? frame->best_effort_timestamp : AV_NOPTS_VALUE;
  if (ts != AV_NOPTS_VALUE && n > 0) {
    const int64_t pos = part_start_ + av_rescale_q(ts, part_tb_, AVRational{1, e->sample_rate});
    // Containers that count in milliseconds put frames a sample or two off
    // the exact place; only a real gap or overlap moves the samples.
    const int64_t slack = e->sample_rate / 500;
    // At 48000 Hz the slack is 96 samples. With held_end at 100000, a frame at 100050 is appended
    // directly, one at 100200 gets 200 samples of silence before it, and one at 99800 loses its
    // first 200 samples. A frame lying wholly before held_end is dropped, because skip is capped
    // at n.
    if (pos > held_end + slack) Append(nullptr, pos - held_end, true);
    if (pos < held_end - slack) skip = std::min<int64_t>(n, held_end - pos);
  }
  if (n > skip) {
    std::vector<const uint8_t*> from(static_cast<size_t>(planes_));
    for (int i = 0; i < planes_; ++i) from[size_t(i)] = out[i] + skip * unit_;
    Append(from.data(), n - skip, false);
  }
  // The planes share one allocation that starts at out[0]; the pointer array is a second one.
  av_freep(&out[0]);
  av_freep(&out);
  return Encode(false);
}

void JoinAudio::Append(const uint8_t* const* data, int64_t count, bool silence) {
  // Unsigned 8-bit audio has its midpoint at 0x80, so zero bytes would be a full negative swing
  // instead of silence.
  const uint8_t zero =
      enc_->sample_fmt == AV_SAMPLE_FMT_U8 || enc_->sample_fmt == AV_SAMPLE_FMT_U8P ? 0x80 : 0;
  for (int i = 0; i < planes_; ++i) {
    std::vector<uint8_t>& plane = held_[size_t(i)];
    if (silence)
      plane.insert(plane.end(), size_t(count * unit_), zero);
    else
      plane.insert(plane.end(), data[i], data[i] + count * unit_);
  }
}

// Sends whole frames from the front of held_. At 48000 Hz with frames of 1024, nothing leaves
// until 24000 + 1024 = 25024 samples are held. With `all` set, the reserve is dropped and the
// remainder goes out too.
bool JoinAudio::Encode(bool all) {
  AVCodecContext* e = enc_.get();
  const bool any_size = e->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
  const int64_t size = e->frame_size > 0 && !any_size ? e->frame_size : 1024;
  // Held back while a part runs, so its end can still be cut or filled.
  const int64_t keep = all ? 0 : e->sample_rate / 2;
  for (;;) {
    const int64_t held = int64_t(held_[0].size() / size_t(unit_));
    if (held == 0 || held - keep < (all ? 1 : size)) return true;
    int64_t take = std::min(held, size);
    // Reached only when `all` is set, as take otherwise equals size. With 300 samples left and
    // frames of 1024, 724 samples of silence are added.
    if (take < size && !any_size && !(e->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
      Append(nullptr, size - take, true);  // the last frame, filled to the encoder's size
      take = size;
    }
    FramePtr f = MakeFrame();
    if (!f) return ctx_.Fail("join", "out of memory"), false;
    f->format = e->sample_fmt;
    f->sample_rate = e->sample_rate;
    f->nb_samples = int(take);
    av_channel_layout_copy(&f->ch_layout, &e->ch_layout);
    if (av_frame_get_buffer(f.get(), 0) < 0) return ctx_.Fail("join", "out of memory"), false;
    for (int i = 0; i < planes_; ++i) {
      std::vector<uint8_t>& plane = held_[size_t(i)];
      // extended_data also reaches the planes past the eighth, which do not fit in the frame's
      // data array.
      std::copy(plane.begin(), plane.begin() + take * unit_, f->extended_data[i]);
      plane.erase(plane.begin(), plane.begin() + take * unit_);
    }
    f->pts = held_start_;
    held_start_ += take;
    if (!Send(f.get())) return false;
  }
}

// A null frame puts the encoder into draining. The muxer's Process also returns false when all
// streams have ended, so only a stop or a recorded failure counts as an error here.
bool JoinAudio::Send(AVFrame* frame) {
  int rc = avcodec_send_frame(enc_.get(), frame);
  if (rc < 0) return ctx_.Fail("join", "audio encoder: " + AvErrorText(rc)), false;
  for (;;) {
    PacketPtr p = MakePacket();
    if (!p) return ctx_.Fail("join", "out of memory"), false;
    rc = avcodec_receive_packet(enc_.get(), p.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return ctx_.Fail("join", "audio encoder: " + AvErrorText(rc)), false;
    if (!mux_->Process(MuxItem{out_, std::move(p), enc_->time_base})) return !ctx_.stop && !ctx_.Failed();
  }
}

int64_t JoinAudio::EndPart(int64_t end_us) {
  // The decoder is drained before the resampler, because its last frames still pass through it;
  // only then is held_end final.
  if (!Decode(nullptr) || (swr_ && !Place(nullptr))) return -1;
  dec_.reset();
  swr_.reset();
  const int64_t held_end = held_start_ + int64_t(held_[0].size() / size_t(unit_));
  if (end_us < 0) return av_rescale(held_end, AV_TIME_BASE, enc_->sample_rate);
  const int64_t end = Samples(end_us);
  if (held_end < end) {
    Append(nullptr, end - held_end, true);  // audio shorter than the picture
  } else if (held_end > end) {
    // Only held samples can be taken back, and the half second kept by Encode leaves room for
    // that. At 48000 Hz a part ending at 2 s ends at sample 96000: with held_end at 97000, 1000
    // samples are cut; at 95000, 1000 are added.
    const int64_t cut = std::min(held_end - end, held_end - held_start_);
    for (auto& plane : held_) plane.resize(plane.size() - size_t(cut * unit_));
  }
  return Encode(false) ? end_us : -1;
}

bool JoinAudio::Finish() { return Encode(true) && Send(nullptr); }

}  // namespace engine
