#include "engine/transcode_subtitle.h"

#include <cstring>

namespace engine {
namespace {

// An encoded subtitle event is text of at most the packet's size in most
// forms; this leaves ample room for the ASS header fields.
constexpr int kMaxEncodedSubtitle = 1 << 20;

// Frees what the decoder allocated for the cue on each of Convert's many return paths.
struct SubtitleGuard {
  AVSubtitle sub{};
  ~SubtitleGuard() { avsubtitle_free(&sub); }
};

}  // namespace

bool MuxerTakesSubtitle(const AVOutputFormat* format, AVCodecID id) {
  if (format->subtitle_codec == id || (format->subtitle_codec == AV_CODEC_ID_ASS && id == AV_CODEC_ID_SSA))
    return true;
  // Only a definite yes (1) counts; 0 and the negative code for "not known" both lead to
  // conversion.
  return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

TranscodeSubtitle::TranscodeSubtitle(const StageSetup& setup, int out_index)
    : TranscodeStage(*setup.ctx, 64), s_(setup), index_(out_index) {}

bool TranscodeSubtitle::Open(std::string& error) {
  if (!(dec_ = OpenDecoder(s_.in, 1, error))) return false;
  enc_.reset(avcodec_alloc_context3(s_.encoder));
  if (!enc_) return error = "out of memory", false;
  AVCodecContext* e = enc_.get();
  e->time_base = AV_TIME_BASE_Q;
  // The text encoders write their script header from the decoder's.
  if (dec_->subtitle_header && dec_->subtitle_header_size > 0) {
    // The extra zero byte terminates the header for code that reads it as a string; the size set
    // below leaves it out. The codec context owns the buffer and frees it, so it must come from
    // FFmpeg's allocator.
    e->subtitle_header = static_cast<uint8_t*>(av_mallocz(size_t(dec_->subtitle_header_size) + 1));
    if (!e->subtitle_header) return error = "out of memory", false;
    std::memcpy(e->subtitle_header, dec_->subtitle_header, size_t(dec_->subtitle_header_size));
    e->subtitle_header_size = dec_->subtitle_header_size;
  }
  int rc = avcodec_open2(e, s_.encoder, nullptr);
  if (rc < 0) return error = std::string("cannot open ") + s_.encoder->name + ": " + AvErrorText(rc), false;
  if ((rc = avcodec_parameters_from_context(s_.out_stream->codecpar, e)) < 0)
    return error = AvErrorText(rc), false;
  s_.out_stream->time_base = AVRational{1, 1000};
  // Comes last, once the stream's parameters and time base are filled in.
  s_.mux->SetReady(index_);
  return true;
}

bool TranscodeSubtitle::Process(PacketPtr packet) { return packet && Convert(*packet); }

void TranscodeSubtitle::Flush() { s_.mux->Input().Push(MuxItem{index_, nullptr, {1, 1}}); }

// False when this stream wants nothing more (past -t, or a failure).
bool TranscodeSubtitle::Convert(const AVPacket& packet) {
  SubtitleGuard g;
  int got = 0;
  AVPacket* in = const_cast<AVPacket*>(&packet);  // the decoder only reads it
  if (avcodec_decode_subtitle2(dec_.get(), &g.sub, &got, in) < 0 || !got)
    return true;  // a damaged cue is skipped
  int64_t pts = g.sub.pts;
  if (pts == AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE)
    pts = av_rescale_q(packet.pts, s_.in.time_base, AV_TIME_BASE_Q);
  if (pts == AV_NOPTS_VALUE) return true;
  int64_t start = pts + int64_t(g.sub.start_display_time) * 1000 - s_.offset_us;
  int64_t length = (int64_t(g.sub.end_display_time) - g.sub.start_display_time) * 1000;
  if (start + length <= 0) return true;  // before -ss
  if (s_.duration_us >= 0 && start >= s_.duration_us) return false;
  // A cue that spans a cut edge is shown for the part inside the section.
  if (start < 0) length += start, start = 0;
  if (s_.duration_us >= 0) length = std::min(length, s_.duration_us - start);
  g.sub.pts = start;
  g.sub.end_display_time = uint32_t(std::max<int64_t>(0, length / 1000));
  g.sub.start_display_time = 0;
  PacketPtr out = MakePacket();
  if (!out || av_new_packet(out.get(), kMaxEncodedSubtitle) < 0)
    return ctx_.Fail("subtitle encoder", "out of memory"), false;
  const int size = avcodec_encode_subtitle(enc_.get(), out->data, kMaxEncodedSubtitle, &g.sub);
  if (size < 0) return ctx_.Fail("subtitle encoder", AvErrorText(size)), false;
  if (size == 0) return true;
  av_shrink_packet(out.get(), size);
  out->pts = out->dts = start;
  out->duration = length;
  return s_.mux->Input().Push(MuxItem{index_, std::move(out), AV_TIME_BASE_Q});
}

}  // namespace engine
