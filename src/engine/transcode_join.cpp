#include "engine/transcode_join.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "engine/encoder_formats.h"
#include "engine/transcode_copy.h"
#include "engine/transcode_join_audio.h"
#include "engine/transcode_muxer.h"
#include "engine/transcode_stage.h"

namespace engine {
namespace {

// Data streams, attachments and other kinds are left out whatever the options say.
bool Wanted(AVMediaType t, const TParsedOptions& o) {
  return (t == AVMEDIA_TYPE_VIDEO && !o.no_video) || (t == AVMEDIA_TYPE_AUDIO && !o.no_audio) ||
         (t == AVMEDIA_TYPE_SUBTITLE && !o.no_subtitle);
}

// A copied audio stream: the samples a player hears run on one after the
// other, so each part's packets are laid on that count. Priming of a later
// part and a last packet that is mostly padding are left out, and a part
// that would start more than half a frame late loses its first frames.
struct CopiedAudio {
  int rate = 0;
  int64_t cursor = AV_NOPTS_VALUE;  // samples heard so far, on the output's timeline
};

class Joiner {
 public:
  Joiner(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs, const TParsedOptions& o,
         int64_t total)
      : ctx_(ctx), inputs_(inputs), o_(o), total_us_(total) {}

  void Run(const std::string& target, const std::string& temp) {
    const AVOutputFormat* of = OutputFormatFor(o_.format, target);
    if (!of) return ctx_.Fail("join", "no output format for \"" + target + "\"");
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, of, nullptr, temp.c_str());
    if (rc < 0 || !raw) return ctx_.Fail("join", "cannot set up the muxer: " + AvErrorText(rc));
    oc_.reset(raw);
    // The task's muxer, driven on this thread: the parts arrive one after
    // the other, each packet as it is read.
    if (!CheckParts() || !AddStreams()) return;
    TranscodeMuxer mux(ctx_, oc_.get(), EncoderOptions(o_.format_opts, o_.format_defaults), total_us_, true);
    for (auto& [s, audio] : encoded_) audio->SetMuxer(&mux);
    for (unsigned i = 0; i < oc_->nb_streams; ++i) mux.SetReady(int(i));
    int64_t offset = 0;
    for (size_t k = 0; k < inputs_.size(); ++k) {
      int64_t length = 0;
      if (!CopyPart(mux, k, offset, length)) return;
      offset += length;
    }
    for (auto& [s, audio] : encoded_)
      if (!audio->Finish()) return;
    for (unsigned i = 0; i < oc_->nb_streams; ++i) mux.Process(MuxItem{int(i), nullptr, {1, 1}});
    if (!ctx_.stop) mux.Flush();
  }

 private:
  bool EncodesAudio() const { return o_.audio_codec != "copy"; }

  bool AddStreams() {
    TranscodeInput& first = *inputs_[0];
    map_.assign(first.StreamCount(), -1);
    for (int s = 0; s < first.StreamCount(); ++s) {
      InputStreamInfo info = first.Stream(s);
      if (!Wanted(info.type, o_)) continue;
      if (info.type == AVMEDIA_TYPE_VIDEO) has_video_ = true;
      std::string error;
      AVStream* st = nullptr;
      if (info.type == AVMEDIA_TYPE_AUDIO && EncodesAudio()) {
        if (!(st = avformat_new_stream(oc_.get(), nullptr))) return ctx_.Fail("join", "out of memory"), false;
        auto audio = std::make_unique<JoinAudio>(ctx_, st->index);
        const auto b = o_.audio_opts.find("b");
        const int rate = b == o_.audio_opts.end() ? 0 : std::atoi(b->second.c_str());
        if (!audio->Open(info.par, o_.audio_codec, st, rate, oc_->oformat->flags & AVFMT_GLOBALHEADER))
          return false;
        encoded_[s] = std::move(audio);
      } else {
        if (!(st = AddCopiedStream(oc_.get(), info, error))) return ctx_.Fail("join", error), false;
        if (info.type == AVMEDIA_TYPE_AUDIO) copied_[s].rate = info.par->sample_rate;
      }
      map_[s] = st->index;
    }
    if (oc_->nb_streams == 0) return ctx_.Fail("join", "no stream to join"), false;
    return true;
  }

  // Named by number: the parts are often files the user never saw.
  bool CheckParts() {
    const TranscodeInput& first = *inputs_[0];
    for (size_t k = 1; k < inputs_.size(); ++k) {
      const TranscodeInput& part = *inputs_[k];
      for (int s = 0; s < first.StreamCount(); ++s) {
        const InputStreamInfo want = first.Stream(s);
        if (!Wanted(want.type, o_)) continue;
        const bool decoded = want.type == AVMEDIA_TYPE_AUDIO && EncodesAudio();
        if (s >= part.StreamCount() || part.Stream(s).type != want.type ||
            (!decoded && part.Stream(s).par->codec_id != want.par->codec_id))
          return ctx_.Fail("join", "part " + std::to_string(k + 1) + " of " + std::to_string(inputs_.size()) +
                                       " does not have the streams of the first part (stream " +
                                       std::to_string(s) + ")"),
                 false;
      }
    }
    return true;
  }

  // A part starts with its first picture (a container may begin earlier,
  // with the audio's priming); without a picture, where the file starts.
  bool CopyPart(TranscodeMuxer& mux, size_t k, int64_t offset_us, int64_t& length_us) {
    TranscodeInput& in = *inputs_[k];
    Part part{k, offset_us, has_video_ ? AV_NOPTS_VALUE : in.StartUs()};
    for (auto& [s, audio] : encoded_)
      if (!audio->BeginPart(in.Stream(s).par, in.Stream(s).time_base, offset_us)) return false;
    std::deque<PacketPtr> early;  // read before the first picture
    for (;;) {
      PacketPtr p = MakePacket();
      if (!p) return ctx_.Fail("join", "out of memory"), false;
      int rc = in.Read(p.get());
      if (ctx_.stop) return false;
      if (rc == AVERROR_EOF) break;
      if (rc < 0)
        return ctx_.Fail("join", "cannot read part " + std::to_string(k + 1) + ": " + AvErrorText(rc)), false;
      const int s = p->stream_index;
      if (s < 0 || s >= int(map_.size()) || map_[s] < 0) continue;
      if (part.start == AV_NOPTS_VALUE) {
        const InputStreamInfo info = in.Stream(s);
        const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (info.type == AVMEDIA_TYPE_VIDEO && ts != AV_NOPTS_VALUE)
          part.start = av_rescale_q(ts, info.time_base, AV_TIME_BASE_Q);
        else if (early.size() < 4096) {
          early.push_back(std::move(p));
          continue;
        } else {
          part.start = in.StartUs();
        }
        early.push_back(std::move(p));
        for (; !early.empty(); early.pop_front())
          if (!Handle(mux, in, part, std::move(early.front()))) return false;
        continue;
      }
      if (!Handle(mux, in, part, std::move(p))) return false;
    }
    if (part.start == AV_NOPTS_VALUE) part.start = in.StartUs();
    for (; !early.empty(); early.pop_front())
      if (!Handle(mux, in, part, std::move(early.front()))) return false;
    // The part's picture decides where the next part starts; without one,
    // its sound.
    length_us = has_video_ ? part.video_end : part.audio_end;
    for (auto& [s, audio] : encoded_) {
      const int64_t end = audio->EndPart(has_video_ ? offset_us + length_us : -1);
      if (end < 0) return false;
      if (!has_video_) length_us = end - offset_us;
    }
    return true;
  }

  struct Part {
    size_t k;
    int64_t offset_us;
    int64_t start;  // of the part's own timeline, microseconds
    int64_t video_end = 0, audio_end = 0;
  };

  // One packet of a part, moved onto the output's timeline.
  bool Handle(TranscodeMuxer& mux, TranscodeInput& in, Part& part, PacketPtr p) {
    const int s = p->stream_index;
    const InputStreamInfo info = in.Stream(s);
    const AVRational tb = info.time_base;
    const int64_t shift = av_rescale_q(-part.start, AV_TIME_BASE_Q, tb);
    if (p->pts != AV_NOPTS_VALUE) p->pts += shift;
    if (p->dts != AV_NOPTS_VALUE) p->dts += shift;
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts != AV_NOPTS_VALUE) {
      int64_t& end = info.type == AVMEDIA_TYPE_VIDEO ? part.video_end : part.audio_end;
      end = std::max(end, av_rescale_q(ts + p->duration, tb, AV_TIME_BASE_Q));
    }
    if (auto a = encoded_.find(s); a != encoded_.end()) return a->second->Packet(p.get());
    MuxItem item{map_[s], std::move(p), tb};
    if (auto c = copied_.find(s); c != copied_.end()) {
      if (!PlaceCopiedAudio(c->second, item, info, part.k, part.offset_us)) return true;
    } else {
      const int64_t to = av_rescale_q(part.offset_us, AV_TIME_BASE_Q, tb);
      if (item.packet->pts != AV_NOPTS_VALUE) item.packet->pts += to;
      if (item.packet->dts != AV_NOPTS_VALUE) item.packet->dts += to;
    }
    return mux.Process(std::move(item));
  }

  // False when the packet is left out; else its timestamps are set.
  static bool PlaceCopiedAudio(CopiedAudio& a, MuxItem& item, const InputStreamInfo& info, size_t k,
                               int64_t offset_us) {
    AVPacket* p = item.packet.get();
    if (a.rate <= 0 || p->pts == AV_NOPTS_VALUE) return false;
    const AVRational samples{1, a.rate};
    const int64_t rel = av_rescale_q(p->pts, info.time_base, samples);
    const int64_t duration = av_rescale_q(p->duration, info.time_base, samples);
    const int64_t frame = info.par->frame_size > 0 ? info.par->frame_size : duration;
    if (k > 0 && rel + duration <= 0) return false;          // the part's priming
    if (duration > 0 && duration * 2 < frame) return false;  // mostly padding
    const int64_t target = av_rescale_q(offset_us, AV_TIME_BASE_Q, samples) + rel;
    int64_t place = target;
    if (a.cursor != AV_NOPTS_VALUE) {
      if (target + frame / 2 < a.cursor) return false;  // would be heard too late
      if (target <= a.cursor + frame / 2) place = a.cursor;
    }
    a.cursor = place + frame;
    p->pts = p->dts = place;
    p->duration = duration;
    item.time_base = samples;
    return true;
  }

  TranscodeContext& ctx_;
  const std::vector<TranscodeInput*>& inputs_;
  const TParsedOptions& o_;
  int64_t total_us_;
  OutputContextPtr oc_;
  std::vector<int> map_;  // input stream -> output stream, -1 = left out
  bool has_video_ = false;
  std::map<int, std::unique_ptr<JoinAudio>> encoded_;  // by input stream
  std::map<int, CopiedAudio> copied_;
};

}  // namespace

void JoinInputs(TranscodeContext& ctx, const std::vector<TranscodeInput*>& inputs,
                const TParsedOptions& options, const std::string& target, const std::string& temp,
                int64_t total_us) {
  PriorityScope scope(ctx.priority);
  Joiner(ctx, inputs, options, total_us).Run(target, temp);
}

}  // namespace engine
