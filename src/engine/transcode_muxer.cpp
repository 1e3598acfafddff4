#include "engine/transcode_muxer.h"

#include <chrono>
#include <deque>

namespace engine {
namespace {
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TranscodeMuxer::TranscodeMuxer(TranscodeContext& ctx, AVFormatContext* oc, DictPtr options, int64_t total_us)
    : ctx_(ctx),
      oc_(oc),
      options_(std::move(options)),
      total_us_(total_us),
      queue_(256, ctx.stop, 128),  // a stream copy's demuxer fills it as fast as it empties
      ready_(oc->nb_streams),
      last_dts_(oc->nb_streams, AV_NOPTS_VALUE) {}

bool TranscodeMuxer::WriteHeader() {
  int rc = 0;
  if (!(oc_->oformat->flags & AVFMT_NOFILE) && (rc = avio_open(&oc_->pb, oc_->url, AVIO_FLAG_WRITE)) < 0) {
    ctx_.Fail("muxer", std::string("cannot create \"") + oc_->url + "\": " + AvErrorText(rc));
    return false;
  }
  DictArg arg(options_);
  if ((rc = avformat_write_header(oc_, &arg.raw)) < 0) {
    ctx_.Fail("muxer", "cannot write the header: " + AvErrorText(rc));
    return false;
  }
  return true;
}

bool TranscodeMuxer::Write(MuxItem& item) {
  AVPacket* p = item.packet.get();
  AVStream* st = oc_->streams[item.stream];
  p->stream_index = item.stream;
  av_packet_rescale_ts(p, item.time_base, st->time_base);
  // Some muxers refuse equal or falling DTS; nudge them forward.
  int64_t& last = last_dts_[item.stream];
  if (p->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE && !(oc_->oformat->flags & AVFMT_NOTIMESTAMPS) &&
      p->dts <= last) {
    int64_t fixed = last + 1;
    if (p->pts != AV_NOPTS_VALUE && p->pts < fixed) p->pts = fixed;
    p->dts = fixed;
  }
  if (p->dts != AV_NOPTS_VALUE) last = p->dts;
  int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  if (ts != AV_NOPTS_VALUE) {
    int64_t us = av_rescale_q(ts + p->duration, st->time_base, AV_TIME_BASE_Q);
    if (us > position_us_) position_us_ = us;
  }
  int rc = av_interleaved_write_frame(oc_, p);
  if (rc < 0) {
    ctx_.Fail("muxer", "cannot write a packet of stream " + std::to_string(item.stream) + ": " + AvErrorText(rc));
    return false;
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

void TranscodeMuxer::Run() {
  PriorityScope scope(ctx_.priority);
  const size_t n = oc_->nb_streams;
  std::vector<bool> ended(n, false);
  size_t ended_count = 0;
  std::deque<MuxItem> waiting;  // packets that came before the header
  bool header = false;
  while (ended_count < n) {
    std::optional<MuxItem> item = queue_.Pop();
    if (!item) return;  // stopped
    if (!item->packet) {
      if (!ready_[item->stream]) {
        ctx_.Fail("muxer", "stream " + std::to_string(item->stream) + " ended without any data");
        return;
      }
      ended[item->stream] = true;
      ++ended_count;
    } else {
      waiting.push_back(std::move(*item));
    }
    if (!header) {
      bool all = true;
      for (size_t i = 0; i < n; ++i) all = all && ready_[i];
      if (!all) continue;
      if (!WriteHeader()) return;
      header = true;
    }
    for (; !waiting.empty(); waiting.pop_front())
      if (!Write(waiting.front())) return;
  }
  if (ctx_.stop) return;
  int rc = av_write_trailer(oc_);
  if (rc < 0) {
    ctx_.Fail("muxer", "cannot finish the file: " + AvErrorText(rc));
    return;
  }
  if (!(oc_->oformat->flags & AVFMT_NOFILE) && (rc = avio_closep(&oc_->pb)) < 0) {
    ctx_.Fail("muxer", "cannot close the file: " + AvErrorText(rc));
    return;
  }
  completed_ = true;
  written_us_ = position_us_;
  position_us_ = total_us_ > 0 ? total_us_ : position_us_;
  Progress(true);
}

}  // namespace engine
