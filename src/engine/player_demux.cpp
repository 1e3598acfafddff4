/*
 * Reads packets on one thread and routes them to the video queue, the audio queue or the subtitle
 * decoder. The loop looks for a pending seek before each read, and what it pushes carries the
 * serial of the last seek taken, so consumers can tell old data from new. A full queue blocks the
 * reading. Decoded subtitle text goes into a map ordered by start time, which SubtitleAt queries
 * under subtitle_mutex_.
 */
#include "engine/player_demux.h"

#include <chrono>

#include "engine/player_audio.h"
#include "engine/player_video.h"

namespace engine {

std::string AssEventText(const std::string& event) {
  std::string line = event.rfind("Dialogue:", 0) == 0 ? event.substr(9) : event;
  // Packets carry ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text;
  // file lines Layer,Start,End,Style,Name,MarginL,MarginR,MarginV,Effect,Text.
  const int fields = event.rfind("Dialogue:", 0) == 0 ? 9 : 8;
  // Skips one comma per field, so commas in the text survive: "0,0,Default,,0,0,0,,Hi, you" has
  // eight skipped and gives "Hi, you". Too few commas give an empty string.
  size_t pos = 0;
  for (int i = 0; i < fields && pos != std::string::npos; ++i) {
    pos = line.find(',', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return "";
  std::string text, raw = line.substr(pos);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '{') {
      size_t close = raw.find('}', i);
      // An unclosed brace ends the text there; what follows it is dropped.
      if (close == std::string::npos) break;
      i = close;
    } else if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'N' || raw[i + 1] == 'n')) {
      text += '\n';
      ++i;
    } else if (raw[i] != '\r' && raw[i] != '\n') {
      text += raw[i];
    }
  }
  return text;
}

PlayerDemuxer::PlayerDemuxer(PlayerShared& shared, AVFormatContext* fmt, PlayerVideo* video,
                             PlayerAudio* audio)
    : shared_(shared), fmt_(fmt), video_(video), audio_(audio) {}

PlayerDemuxer::~PlayerDemuxer() { Stop(); }

void PlayerDemuxer::Start() {
  thread_ = std::thread([this] { Run(); });
}

void PlayerDemuxer::Stop() {
  // Ends only a wait inside TakeSeek. Abort must already be set, or Run goes on and the join keeps
  // waiting; a Push waiting for room needs its queue drained or aborted.
  shared_.WakeDemuxer();
  if (thread_.joinable()) thread_.join();
}

void PlayerDemuxer::Run() {
  int serial = shared_.Serial();
  bool at_end = false;
  while (!shared_.Abort) {
    int s = 0;
    int64_t target = 0;
    // At the end only a seek (or closing) brings more work: wait for it.
    if (shared_.TakeSeek(&s, &target,
                         at_end ? std::chrono::milliseconds(500) : std::chrono::milliseconds(0))) {
      Seek(target, s);
      serial = s;
      at_end = false;
      continue;
    }
    if (at_end) continue;
    PacketPtr packet = MakePacket();
    if (!packet) break;
    const int rc = av_read_frame(fmt_, packet.get());
    if (rc == AVERROR(EAGAIN)) continue;
    if (rc < 0) {
      // The end of the file, or an error that ends it.
      if (video_) video_->Packets().Push({nullptr, serial, true});
      if (audio_) audio_->Packets().Push({nullptr, serial, true});
      end_serial_ = serial;
      at_end = true;
      continue;
    }
    Route(std::move(packet), serial);
  }
}

void PlayerDemuxer::Seek(int64_t target_us, int serial) {
  // Undoes the subtraction in ToPosition, since the container seeks by its own timestamps: with a
  // start of 1,400,000, position 10,000,000 is sought as 11,400,000.
  const int64_t ts = target_us + shared_.StartTimeUs;
  // The key frame at or before the target; a failure leaves the read
  // position where it was and the decoders still drop what is too early.
  if (avformat_seek_file(fmt_, -1, INT64_MIN, ts, ts, 0) < 0)
    (void)av_seek_frame(fmt_, -1, ts, AVSEEK_FLAG_BACKWARD);
  if (video_) video_->Packets().DropStale(serial);
  if (audio_) audio_->Packets().DropStale(serial);
  end_serial_ = -1;
}

void PlayerDemuxer::Route(PacketPtr packet, int serial) {
  const int index = packet->stream_index;
  if (video_ && index == video_->Stream()) {
    video_->Packets().Push({std::move(packet), serial, false});
  } else if (audio_ && index == audio_->Stream()) {
    audio_->Packets().Push({std::move(packet), serial, false});
  } else if (index == shared_.SubtitleStream.load()) {
    Subtitle(packet.get());
  }
}

void PlayerDemuxer::Subtitle(const AVPacket* packet) {
  AVStream* st = fmt_->streams[packet->stream_index];
  // The decoder is opened on the first packet of a newly chosen stream. The index is recorded even
  // if opening fails, so later packets return early instead of retrying.
  if (subtitle_stream_ != packet->stream_index) {
    subtitle_stream_ = packet->stream_index;
    subtitle_codec_.reset();
    {
      std::lock_guard<std::mutex> lock(subtitle_mutex_);
      subtitles_.clear();
    }
    std::string error;  // a subtitle that cannot be decoded shows nothing
    OpenStreamDecoder(st, false, "subtitle", subtitle_codec_, &error);
  }
  if (!subtitle_codec_) return;
  AVSubtitle sub{};
  int got = 0;
  if (avcodec_decode_subtitle2(subtitle_codec_.get(), &sub, &got, const_cast<AVPacket*>(packet)) < 0 || !got)
    return;
  std::string text;
  for (unsigned i = 0; i < sub.num_rects; ++i) {
    const AVSubtitleRect* r = sub.rects[i];
    std::string t = r->ass ? AssEventText(r->ass) : (r->text ? r->text : "");
    if (!t.empty()) text += (text.empty() ? "" : "\n") + t;
  }
  const int64_t start = shared_.ToPosition(packet->pts, st->time_base);
  // Without a packet duration the decoder's display time, in milliseconds, is used: 2500 becomes
  // 2,500,000.
  const int64_t length = packet->duration > 0
                             ? av_rescale_q(packet->duration, st->time_base, AVRational{1, AV_TIME_BASE})
                             : int64_t(sub.end_display_time) * 1000;
  avsubtitle_free(&sub);
  if (start == AV_NOPTS_VALUE || text.empty()) return;
  std::lock_guard<std::mutex> lock(subtitle_mutex_);
  // Keyed by start, so a packet read again after a seek replaces its entry rather than adding one.
  subtitles_[start] = {start + length, text};
}

std::string PlayerDemuxer::SubtitleAt(int64_t position_us) const {
  std::lock_guard<std::mutex> lock(subtitle_mutex_);
  // Finds the first event starting after the position, then steps back to the latest one already
  // started. The end is exclusive: an event from 1,000,000 to 3,000,000 is gone at 3,000,000.
  auto it = subtitles_.upper_bound(position_us);
  if (it == subtitles_.begin()) return "";
  --it;
  return position_us < it->second.first ? it->second.second : "";
}

}  // namespace engine
