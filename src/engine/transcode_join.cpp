/*
 * Concatenates inputs by copying their packets into one output, without decoding. Run creates the
 * output streams from the first input, checks the other inputs against them, then feeds one input
 * after another to a muxer it drives by direct calls. Each part reports its measured length, and
 * the sum of these becomes the offset of the next part. A failure or a stop leaves Run before the
 * trailer is written.
 */
#include "engine/transcode_join.h"

#include "engine/encoder_formats.h"
#include "engine/transcode_copy.h"
#include "engine/transcode_muxer.h"
#include "engine/transcode_stage.h"

namespace engine {
namespace {

// Data streams, attachments and other kinds are left out whatever the options say.
bool Wanted(AVMediaType t, const TParsedOptions& o) {
  return (t == AVMEDIA_TYPE_VIDEO && !o.no_video) || (t == AVMEDIA_TYPE_AUDIO && !o.no_audio) ||
         (t == AVMEDIA_TYPE_SUBTITLE && !o.no_subtitle);
}

class Joiner {
 public:
  Joiner(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs, const TParsedOptions& o,
         int64_t total)
      : ctx_(ctx), inputs_(inputs), o_(o), total_us_(total) {}

  void Run(const std::string& target, const std::string& temp) {
    // The container follows the format option and the final name, while the context gets the
    // temporary path, which is the one the muxer opens.
    const AVOutputFormat* of = OutputFormatFor(o_.format, target);
    if (!of) return ctx_.Fail("join", "no output format for \"" + target + "\"");
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, of, nullptr, temp.c_str());
    if (rc < 0 || !raw) return ctx_.Fail("join", "cannot set up the muxer: " + AvErrorText(rc));
    oc_.reset(raw);
    // The streams must exist before the muxer is built, because it sizes its per-stream tables
    // from their number.
    if (!AddStreams() || !CheckParts()) return;
    // The task's muxer, driven on this thread: the parts arrive one after
    // the other, each packet as it is read.
    TranscodeMuxer mux(ctx_, oc_.get(), EncoderOptions(o_.format_opts, o_.format_defaults), total_us_, true);
    // AddStreams has already set up every output stream. Without these calls Process would keep
    // queueing packets and never write the header.
    for (unsigned i = 0; i < oc_->nb_streams; ++i) mux.SetReady(int(i));
    int64_t offset = 0;
    for (size_t k = 0; k < inputs_.size(); ++k) {
      int64_t length = 0;
      if (!CopyPart(mux, k, offset, length)) return;
      // Parts of 10 s and 5 s start at 0 and 10000000, and a third would start at 15000000.
      offset += length;
    }
    // Streams end only here, after the last part, as an end between parts would count them as
    // finished too soon. If no packet was copied, the first of these calls also writes the header
    // that the trailer needs.
    for (unsigned i = 0; i < oc_->nb_streams; ++i) mux.Process(MuxItem{int(i), nullptr, {1, 1}});
    if (!ctx_.stop) mux.Flush();
  }

 private:
  bool AddStreams() {
    TranscodeInput& first = *inputs_[0];
    map_.assign(first.StreamCount(), -1);
    for (int s = 0; s < first.StreamCount(); ++s) {
      InputStreamInfo info = first.Stream(s);
      if (!Wanted(info.type, o_)) continue;
      std::string error;
      AVStream* st = AddCopiedStream(oc_.get(), info, error);
      if (!st) return ctx_.Fail("join", error), false;
      map_[s] = st->index;
    }
    if (oc_->nb_streams == 0) return ctx_.Fail("join", "no stream to join"), false;
    return true;
  }

  bool CheckParts() {
    const TranscodeInput& first = *inputs_[0];
    for (size_t k = 1; k < inputs_.size(); ++k) {
      const TranscodeInput& part = *inputs_[k];
      for (int s = 0; s < int(map_.size()); ++s) {
        if (map_[s] < 0) continue;
        // The index is tested first, so Stream is not asked for a stream the part lacks. Extra
        // streams in a later part are no mismatch; CopyPart skips them.
        if (s >= part.StreamCount() || part.Stream(s).type != first.Stream(s).type ||
            part.Stream(s).par->codec_id != first.Stream(s).par->codec_id)
          return ctx_.Fail("join", "part " + std::to_string(k) + " (\"" + part.Name() +
                                       "\") does not match the first part in stream " + std::to_string(s)),
                 false;
      }
    }
    return true;
  }

  bool CopyPart(TranscodeMuxer& mux, size_t k, int64_t offset_us, int64_t& length_us) {
    TranscodeInput& in = *inputs_[k];
    const int64_t start = in.StartUs();
    for (;;) {
      PacketPtr p = MakePacket();
      if (!p) return ctx_.Fail("join", "out of memory"), false;
      int rc = in.Read(p.get());
      if (ctx_.stop) return false;
      if (rc == AVERROR_EOF) break;
      if (rc < 0) return ctx_.Fail("join", "cannot read \"" + in.Name() + "\": " + AvErrorText(rc)), false;
      const int s = p->stream_index;
      if (s < 0 || s >= int(map_.size()) || map_[s] < 0) continue;
      const AVRational tb = in.Stream(s).time_base;
      // Taking off the part's own start makes it begin exactly at the offset. With an offset of 10
      // s, a start of 0.5 s and a 1/1000 time base the shift is 9500, so pts 500 becomes 10000.
      const int64_t shift = av_rescale_q(offset_us - start, AV_TIME_BASE_Q, tb);
      if (p->pts != AV_NOPTS_VALUE) p->pts += shift;
      if (p->dts != AV_NOPTS_VALUE) p->dts += shift;
      const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      // The length is the furthest packet end, not the last one, since streams are interleaved and
      // pts may run out of order. At offset 10 s, a shifted pts of 14960 ms lasting 40 ms gives
      // 5000000. It is taken before the packet is moved away.
      if (ts != AV_NOPTS_VALUE)
        length_us = std::max(length_us, av_rescale_q(ts + p->duration, tb, AV_TIME_BASE_Q) - offset_us);
      // No stream has been ended yet, so false can only mean that the muxer failed.
      if (!mux.Process(MuxItem{map_[s], std::move(p), tb})) return false;
    }
    return true;
  }

  TranscodeContext& ctx_;
  const std::vector<TranscodeInput*>& inputs_;
  const TParsedOptions& o_;
  int64_t total_us_;
  // The muxer in Run holds this context as a plain pointer; as a member it outlives that local
  // object.
  OutputContextPtr oc_;
  std::vector<int> map_;  // input stream -> output stream, -1 = left out
};

}  // namespace

void JoinInputs(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs,
                const TParsedOptions& options, const std::string& target, const std::string& temp,
                int64_t total_us) {
  PriorityScope scope(ctx.priority);
  Joiner(ctx, inputs, options, total_us).Run(target, temp);
}

}  // namespace engine
