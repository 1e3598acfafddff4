/*
 * Queues packets until every stream is ready, then writes the header and passes them on in arrival
 * order with timestamps the container accepts. Process does this for each item and returns false
 * once all streams have ended; Flush then finishes the file. Apart from the atomic ready flags,
 * the state has no locking, so Process and Flush must not run at the same time.
 */
#include "engine/transcode_muxer.h"

#include <chrono>

namespace engine {
namespace {
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// The per-stream state is sized here, so `oc` must already have all its streams.
TranscodeMuxer::TranscodeMuxer(TranscodeContext& ctx, AVFormatContext* oc, DictPtr options, int64_t total_us,
                               bool fill_missing_dts)
    : TranscodeStage(ctx, 256, 128),  // a stream copy's demuxer fills it as fast as it empties
      oc_(oc),
      options_(std::move(options)),
      total_us_(total_us),
      fill_missing_dts_(fill_missing_dts),
      ready_(oc->nb_streams),
      ended_(oc->nb_streams, false),
      last_dts_(oc->nb_streams, AV_NOPTS_VALUE) {
  waiting_of_.resize(oc->nb_streams);
}

bool TranscodeMuxer::WriteHeader() {
  int rc = 0;
  if (!(oc_->oformat->flags & AVFMT_NOFILE) && (rc = avio_open(&oc_->pb, oc_->url, AVIO_FLAG_WRITE)) < 0) {
    return Fail("muxer", std::string("cannot create \"") + oc_->url + "\": " + AvErrorText(rc));
  }
  DictArg arg(options_);
  if ((rc = avformat_write_header(oc_, &arg.raw)) < 0) {
    return Fail("muxer", "cannot write the header: " + AvErrorText(rc));
  }
  return true;
}

bool TranscodeMuxer::Write(MuxItem& item) {
  AVPacket* p = item.packet.get();
  AVStream* st = oc_->streams[item.stream];
  p->stream_index = item.stream;
  // Comes first because last_dts_ is kept in the stream's time base, which writing the header may
  // have changed.
  av_packet_rescale_ts(p, item.time_base, st->time_base);
  // Some muxers refuse equal or falling DTS; nudge them forward.
  int64_t& last = last_dts_[item.stream];
  // With a last dts of 40, a packet with pts 100 gets dts 41. One with pts 30 first gets dts 30,
  // and the check below then lifts both values to 41.
  if (fill_missing_dts_ && p->dts == AV_NOPTS_VALUE && p->pts != AV_NOPTS_VALUE)
    p->dts = last == AV_NOPTS_VALUE ? p->pts : std::min(p->pts, last + 1);
  if (p->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE && !(oc_->oformat->flags & AVFMT_NOTIMESTAMPS) &&
      p->dts <= last) {
    int64_t fixed = last + 1;
    if (p->pts != AV_NOPTS_VALUE && p->pts < fixed) p->pts = fixed;
    p->dts = fixed;
  }
  if (p->dts != AV_NOPTS_VALUE) last = p->dts;
  // Read before the write call, which takes over the packet's contents. The position only rises,
  // as reordered pictures and other streams may lie behind it.
  int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  if (ts != AV_NOPTS_VALUE) {
    int64_t us = av_rescale_q(ts + p->duration, st->time_base, AV_TIME_BASE_Q);
    if (us > position_us_) position_us_ = us;
  }
  int rc = av_interleaved_write_frame(oc_, p);
  if (rc < 0) {
    return Fail("muxer",
                "cannot write a packet of stream " + std::to_string(item.stream) + ": " + AvErrorText(rc));
  }
  Progress(false);
  return true;
}

void TranscodeMuxer::Progress(bool force) {
  int64_t now = NowMs();
  if (!force && now - last_report_ < 250) return;
  last_report_ = now;
  int64_t pos = total_us_ > 0 && position_us_ > total_us_ ? total_us_ : position_us_;
  if (ctx_.events) ctx_.events->OnProgress(ctx_.task, pos, total_us_);
}

bool TranscodeMuxer::Process(MuxItem item) {
  const size_t n = oc_->nb_streams;
  if (!item.packet) {
    // Without its parameters the header could never be written, so the other streams would wait
    // for nothing.
    if (!ready_[item.stream])
      return Fail("muxer", "stream " + std::to_string(item.stream) + " ended without any data");
    if (!ended_[item.stream]) ended_[item.stream] = true, ++ended_count_;
  } else {
    if (!header_) {
      // Bounded as the ffmpeg tool bounds its muxing queue: past 128 packets
      // of one stream, only while they hold less than 50 MB. A stream that
      // waits forever for another one's first packet fails instead.
      Waiting& w = waiting_of_[size_t(item.stream)];
      w.bytes += item.packet->size;
      if (++w.packets > kMaxWaitingPackets && w.bytes > kWaitingBytesThreshold)
        return Fail("muxer", "too many packets of stream " + std::to_string(item.stream) +
                                 " wait for the other streams' first packets");
    }
    waiting_.push_back(std::move(item));
  }
  if (!header_) {
    // Readiness is only looked at here, so the header waits for the next item after the last
    // SetReady. Returning true asks the caller to continue.
    for (size_t i = 0; i < n; ++i)
      if (!ready_[i]) return true;
    if (!WriteHeader()) return false;
    header_ = true;
  }
  for (; !waiting_.empty(); waiting_.pop_front())
    if (!Write(waiting_.front())) return false;
  return ended_count_ < n;
}

// Needs the header to have been written, as av_write_trailer does.
void TranscodeMuxer::Flush() {
  int rc = av_write_trailer(oc_);
  if (rc < 0) return (void)Fail("muxer", "cannot finish the file: " + AvErrorText(rc));
  if (!(oc_->oformat->flags & AVFMT_NOFILE) && (rc = avio_closep(&oc_->pb)) < 0)
    return (void)Fail("muxer", "cannot close the file: " + AvErrorText(rc));
  completed_ = true;
  // The real length is saved before the position is raised to the expected total, which makes the
  // last report show a finished task.
  written_us_ = position_us_;
  position_us_ = total_us_ > 0 ? total_us_ : position_us_;
  Progress(true);
}

}  // namespace engine
