#include "engine/transcode_join.h"

#include <chrono>

#include "engine/encoder_formats.h"

namespace engine {
namespace {

bool Wanted(AVMediaType t, const TParsedOptions& o) {
  return (t == AVMEDIA_TYPE_VIDEO && !o.no_video) || (t == AVMEDIA_TYPE_AUDIO && !o.no_audio) ||
         (t == AVMEDIA_TYPE_SUBTITLE && !o.no_subtitle);
}

class Joiner {
 public:
  Joiner(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs, const TParsedOptions& o, int64_t total)
      : ctx_(ctx), inputs_(inputs), o_(o), total_us_(total) {}

  void Run(const std::string& target, const std::string& temp) {
    const AVOutputFormat* of = OutputFormatFor(o_.format, target);
    if (!of) return ctx_.Fail("join", "no output format for \"" + target + "\"");
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, of, nullptr, temp.c_str());
    if (rc < 0 || !raw) return ctx_.Fail("join", "cannot set up the muxer: " + AvErrorText(rc));
    oc_.reset(raw);
    if (!AddStreams() || !CheckParts()) return;
    if ((rc = avio_open(&oc_->pb, temp.c_str(), AVIO_FLAG_WRITE)) < 0)
      return ctx_.Fail("join", "cannot create \"" + temp + "\": " + AvErrorText(rc));
    if ((rc = avformat_write_header(oc_.get(), nullptr)) < 0) return ctx_.Fail("join", "cannot write the header: " + AvErrorText(rc));
    int64_t offset = 0;
    for (size_t k = 0; k < inputs_.size(); ++k) {
      int64_t length = 0;
      if (!CopyPart(k, offset, length)) return;
      offset += length;
    }
    if ((rc = av_write_trailer(oc_.get())) < 0) return ctx_.Fail("join", "cannot finish the file: " + AvErrorText(rc));
    if ((rc = avio_closep(&oc_->pb)) < 0) return ctx_.Fail("join", "cannot close the file: " + AvErrorText(rc));
    if (ctx_.events) ctx_.events->OnProgress(ctx_.task, total_us_, total_us_);
  }

 private:
  bool AddStreams() {
    TranscodeInput& first = *inputs_[0];
    map_.assign(first.StreamCount(), -1);
    for (int s = 0; s < first.StreamCount(); ++s) {
      InputStreamInfo info = first.Stream(s);
      if (!Wanted(info.type, o_)) continue;
      AVStream* st = avformat_new_stream(oc_.get(), nullptr);
      if (!st) return ctx_.Fail("join", "out of memory"), false;
      int rc = avcodec_parameters_copy(st->codecpar, info.par);
      if (rc < 0) return ctx_.Fail("join", AvErrorText(rc)), false;
      unsigned tmp = 0;
      const auto* tags = oc_->oformat->codec_tag;
      if (tags && av_codec_get_id(tags, info.par->codec_tag) != info.par->codec_id &&
          av_codec_get_tag2(tags, info.par->codec_id, &tmp))
        st->codecpar->codec_tag = 0;
      st->time_base = info.time_base;
      if (info.metadata) av_dict_copy(&st->metadata, info.metadata, 0);
      map_[s] = st->index;
    }
    last_dts_.assign(oc_->nb_streams, AV_NOPTS_VALUE);
    if (oc_->nb_streams == 0) return ctx_.Fail("join", "no stream to join"), false;
    return true;
  }

  bool CheckParts() {
    const TranscodeInput& first = *inputs_[0];
    for (size_t k = 1; k < inputs_.size(); ++k) {
      const TranscodeInput& part = *inputs_[k];
      for (int s = 0; s < int(map_.size()); ++s) {
        if (map_[s] < 0) continue;
        if (s >= part.StreamCount() || part.Stream(s).type != first.Stream(s).type ||
            part.Stream(s).par->codec_id != first.Stream(s).par->codec_id)
          return ctx_.Fail("join", "part " + std::to_string(k) + " (\"" + part.Name() + "\") does not match the first part in stream " +
                                       std::to_string(s)),
                 false;
      }
    }
    return true;
  }

  bool CopyPart(size_t k, int64_t offset_us, int64_t& length_us) {
    TranscodeInput& in = *inputs_[k];
    const int64_t start = in.StartUs();
    PacketPtr p = MakePacket();
    for (;;) {
      int rc = in.Read(p.get());
      if (ctx_.stop) return false;
      if (rc == AVERROR_EOF) break;
      if (rc < 0) return ctx_.Fail("join", "cannot read \"" + in.Name() + "\": " + AvErrorText(rc)), false;
      const int s = p->stream_index;
      if (s < 0 || s >= int(map_.size()) || map_[s] < 0) {
        av_packet_unref(p.get());
        continue;
      }
      const AVRational tb = in.Stream(s).time_base;
      const int64_t shift = av_rescale_q(offset_us - start, AV_TIME_BASE_Q, tb);
      if (p->pts != AV_NOPTS_VALUE) p->pts += shift;
      if (p->dts != AV_NOPTS_VALUE) p->dts += shift;
      const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      if (ts != AV_NOPTS_VALUE) length_us = std::max(length_us, av_rescale_q(ts + p->duration, tb, AV_TIME_BASE_Q) - offset_us);
      AVStream* st = oc_->streams[map_[s]];
      p->stream_index = st->index;
      av_packet_rescale_ts(p.get(), tb, st->time_base);
      int64_t& last = last_dts_[st->index];
      // Matroska leaves the first reordered frames without a dts: give them
      // the next free one, never above their pts.
      if (p->dts == AV_NOPTS_VALUE && p->pts != AV_NOPTS_VALUE)
        p->dts = last == AV_NOPTS_VALUE ? p->pts : std::min(p->pts, last + 1);
      if (p->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE && p->dts <= last) {
        if (p->pts != AV_NOPTS_VALUE && p->pts <= last) p->pts = last + 1;
        p->dts = last + 1;
      }
      if (p->dts != AV_NOPTS_VALUE) last = p->dts;
      if ((rc = av_interleaved_write_frame(oc_.get(), p.get())) < 0)
        return ctx_.Fail("join", "cannot write a packet: " + AvErrorText(rc)), false;
      Report(offset_us + length_us);
    }
    return true;
  }

  void Report(int64_t position) {
    auto now = std::chrono::steady_clock::now();
    if (now - last_report_ < std::chrono::milliseconds(250) || !ctx_.events) return;
    last_report_ = now;
    ctx_.events->OnProgress(ctx_.task, std::min(position, total_us_), total_us_);
  }

  TranscodeContext& ctx_;
  const std::vector<TranscodeInput*>& inputs_;
  const TParsedOptions& o_;
  int64_t total_us_;
  OutputContextPtr oc_;
  std::vector<int> map_;  // input stream -> output stream, -1 = left out
  std::vector<int64_t> last_dts_;
  std::chrono::steady_clock::time_point last_report_{};
};

}  // namespace

void JoinInputs(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs, const TParsedOptions& options,
                const std::string& target, const std::string& temp, int64_t total_us) {
  PriorityScope scope(ctx.priority);
  Joiner(ctx, inputs, options, total_us).Run(target, temp);
}

}  // namespace engine
