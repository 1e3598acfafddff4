#include "engine/transcode_demuxer.h"

#include <algorithm>

namespace engine {

TranscodeDemuxer::TranscodeDemuxer(TranscodeContext& ctx, TranscodeInput& input,
                                   std::vector<DemuxRoute> routes, TranscodeMuxer& mux, int64_t seek_us,
                                   int64_t offset_us, int64_t duration_us)
    : ctx_(ctx),
      input_(input),
      routes_(std::move(routes)),
      mux_(mux),
      seek_us_(seek_us),
      offset_us_(offset_us),
      duration_us_(duration_us) {}

bool TranscodeDemuxer::HasRoutes() const {
  for (const auto& r : routes_)
    if (r.open) return true;
  return false;
}

void TranscodeDemuxer::EndRoute(DemuxRoute& r) {
  if (!r.open) return;
  r.open = false;
  if (r.decoder)
    r.decoder->Push(nullptr);
  else
    (void)Deliver(MuxItem{r.copy_stream, nullptr, {1, 1}});
}

bool TranscodeDemuxer::Deliver(MuxItem item) {
  if (!mux_here_) return mux_.Input().Push(std::move(item));
  if (!mux_done_ && !mux_.Process(std::move(item))) mux_done_ = true;
  return !ctx_.stop;
}

bool TranscodeDemuxer::Copy(DemuxRoute& r, PacketPtr packet) {
  const AVRational tb = input_.Stream(packet->stream_index).time_base;
  if (r.picture) {  // a cover has no time of its own
    packet->pts = packet->dts = 0;
    const bool ok = Deliver(MuxItem{r.copy_stream, std::move(packet), tb});
    EndRoute(r);
    return ok;
  }
  const int64_t shift = av_rescale_q(offset_us_, AV_TIME_BASE_Q, tb);
  if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
  if (r.subtitle && !CutCue(*packet, tb)) return true;
  const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (duration_us_ >= 0 && ts != AV_NOPTS_VALUE && av_rescale_q(ts, tb, AV_TIME_BASE_Q) >= duration_us_) {
    EndRoute(r);
    return true;
  }
  return Deliver(MuxItem{r.copy_stream, std::move(packet), tb});
}

// A copied cue that began before the section starts at its start, one that
// runs past its end stops there; false for a cue wholly before it.
bool TranscodeDemuxer::CutCue(AVPacket& p, AVRational tb) const {
  if (p.pts == AV_NOPTS_VALUE) return true;
  if (p.pts < 0) {
    if (p.duration <= 0 || p.pts + p.duration <= 0) return false;
    p.duration += p.pts;
    p.pts = p.dts = 0;
  }
  if (duration_us_ >= 0 && p.duration > 0) {
    const int64_t end = av_rescale_q(duration_us_, AV_TIME_BASE_Q, tb);
    if (p.pts < end && p.pts + p.duration > end) p.duration = end - p.pts;
  }
  return true;
}

void TranscodeDemuxer::NoteEnd(const AVPacket& p) {
  if (p.stream_index < 0 || p.stream_index >= input_.StreamCount()) return;
  const int64_t ts = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
  if (ts == AV_NOPTS_VALUE) return;
  const AVRational tb = input_.Stream(p.stream_index).time_base;
  const int64_t end = av_rescale_q(ts + std::max<int64_t>(0, p.duration), tb, AV_TIME_BASE_Q);
  last_end_us_ = last_end_us_ ? std::max(*last_end_us_, end) : end;
}

bool TranscodeDemuxer::EndedEarly(int rc) const {
  if (rc == AVERROR_INVALIDDATA) return true;
  const int64_t duration = input_.DurationUs();
  if (duration <= 0 || !last_end_us_) return false;
  return *last_end_us_ - input_.StartUs() < duration - kEndSlackUs;
}

void TranscodeDemuxer::Run() {
  PriorityScope scope(ctx_.priority);
  ReadPackets();
  if (mux_here_ && !ctx_.stop) mux_.Flush();
}

bool TranscodeDemuxer::DecodesVideo(int index) const {
  return index >= 0 && size_t(index) < routes_.size() && routes_[size_t(index)].decoder &&
         input_.Stream(index).type == AVMEDIA_TYPE_VIDEO;
}

bool TranscodeDemuxer::KeyFrameBeforeCutFollows(int64_t us) {
  if (input_.Seek(us) < 0) return false;
  for (int read = 0; read < kSeekProbePackets && !ctx_.stop; ++read) {
    PacketPtr packet = MakePacket();
    if (input_.Read(packet.get()) < 0) return false;
    if (!DecodesVideo(packet->stream_index)) continue;
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    // A key frame is placed by its picture's time, any other packet by its
    // decoding time: once that is past the cut, the next key frame is too.
    int64_t ts = key ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE) ts = key ? packet->dts : packet->pts;
    if (ts == AV_NOPTS_VALUE) continue;
    const int64_t at =
        av_rescale_q(ts, input_.Stream(packet->stream_index).time_base, AV_TIME_BASE_Q) - input_.StartUs();
    if (key || at > seek_us_) return key && at <= seek_us_;
  }
  return false;
}

void TranscodeDemuxer::SeekToStart() {
  bool decodes_video = false;
  for (size_t i = 0; i < routes_.size(); ++i) decodes_video = decodes_video || DecodesVideo(int(i));
  if (!decodes_video) {
    (void)input_.Seek(seek_us_);
    return;
  }
  // Demuxers without a key frame index (MPEG-TS, MPEG-PS) seek by
  // timestamps and land on any picture: the decoder then starts at the
  // next key frame, which may be past the cut. Seek earlier until a key
  // frame at or before the cut follows; the pictures before that key frame
  // are not decoded, and the decoding stages drop those before the cut.
  for (int64_t back = 0;; back = back == 0 ? kSeekBackStepUs : back * 2) {
    const int64_t us = std::max<int64_t>(0, seek_us_ - back);
    if (ctx_.stop) return;
    const bool found = us > 0 && KeyFrameBeforeCutFollows(us);
    if (found || us == 0) {
      (void)input_.Seek(us);  // the same place again, now to read from
      if (found)
        for (size_t i = 0; i < routes_.size(); ++i) awaiting_key_.push_back(DecodesVideo(int(i)));
      return;
    }
  }
}

void TranscodeDemuxer::ReadPackets() {
  // A source that cannot seek is decoded from its start; frames before
  // the start time are dropped by the decoding stages either way.
  if (seek_us_ > 0) SeekToStart();
  int64_t packets = 0;
  while (HasRoutes()) {
    if (ctx_.pause) ctx_.pause->WaitWhilePaused(ctx_.stop);
    if (ctx_.stop) return;
    PacketPtr packet = MakePacket();
    int rc = input_.Read(packet.get());
    if (ctx_.stop) return;
    // An input that ends early because it was cut while we read it fails:
    // the output would miss its end and still look complete.
    if ((rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA) && EndedEarly(rc) && input_.ChangedSinceStart()) {
      ctx_.FailWithText("The source file changed during conversion.");
      return;
    }
    if (rc == AVERROR_EOF) break;
    // A damaged tail ends the input like the ffmpeg tool does; an input
    // that yields nothing readable fails the task.
    if (rc == AVERROR_INVALIDDATA && packets > 0) break;
    if (rc < 0) {
      ctx_.Fail("demuxer", "cannot read \"" + input_.Name() + "\": " + AvErrorText(rc));
      return;
    }
    ++packets;
    NoteEnd(*packet);
    if (packet->stream_index < 0 || size_t(packet->stream_index) >= routes_.size()) continue;
    DemuxRoute& r = routes_[packet->stream_index];
    if (!r.open) continue;
    if (size_t(packet->stream_index) < awaiting_key_.size() && awaiting_key_[size_t(packet->stream_index)]) {
      if (!(packet->flags & AV_PKT_FLAG_KEY)) continue;  // needs pictures from before the seek
      awaiting_key_[size_t(packet->stream_index)] = false;
    }
    if (r.decoder) {
      if (!r.decoder->Push(std::move(packet))) r.open = false;  // the stage has all it wants
    } else if (!Copy(r, std::move(packet))) {
      return;  // stopped
    }
    if (ctx_.stop) return;
  }
  for (auto& r : routes_) EndRoute(r);
}

}  // namespace engine
