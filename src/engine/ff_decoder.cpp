#include "engine/ff_decoder.h"

#include <filesystem>

#include "engine/media_open.h"
#include "engine/packed_picture.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace engine {
namespace {

// Video packets read without any picture before DecodeFrame gives up.
constexpr int kMaxPacketsWithoutPicture = 3000;

bool IsVideo(const AVStream* st) {
  return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool IsLocalPath(const std::string& path) { return path.find("://") == std::string::npos; }

// Picture demuxers report no duration for a single picture; give it the
// length of one frame so that callers see a still for what it is.
bool IsPictureDemuxer(const AVFormatContext* fmt) {
  std::string name = fmt->iformat ? fmt->iformat->name : "";
  return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

// Formats whose announced duration may be a guess or stale: FLV's
// onMetaData is written by whoever made the file, MPEG-TS/PS and raw
// streams have no index.
bool DurationNeedsChecking(const AVFormatContext* fmt) {
  const std::string name = fmt->iformat ? fmt->iformat->name : "";
  for (const char* n : {"flv", "live_flv", "mpegts", "mpeg", "mpegvideo", "h264", "hevc", "m4v"})
    if (name == n) return true;
  return false;
}

// Bytes read from the file's end to find its last timestamps.
constexpr int64_t kTailWindow = 4 * 1024 * 1024;

int64_t ToMicros(int64_t ts, AVRational tb) {
  return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(ts, tb, AVRational{1, AV_TIME_BASE});
}

}  // namespace

TFFDecoder::TFFDecoder() : frame_(MakeFrame()), packet_(MakePacket()) {
  bounds_.SetTimeout(kDefaultReadTimeout);
}
TFFDecoder::~TFFDecoder() = default;

void TFFDecoder::ArmDeadline() { bounds_.Arm(); }

bool TFFDecoder::Fail(const std::string& text) {
  last_error_ = text;
  return false;
}

bool TFFDecoder::OpenMedia(const std::string& path, const std::string& format_name) {
  CloseMedia();
  if (!frame_ || !packet_) return Fail("out of memory");
  if (path.empty()) return Fail("no file name");
  int64_t size = -1;
  if (IsLocalPath(path)) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return Fail("file not found: " + path);
    if (!std::filesystem::is_regular_file(status)) return Fail("not a regular file: " + path);
    size = int64_t(std::filesystem::file_size(path, ec));
    if (ec) return Fail("cannot read the file size: " + path);
    if (size == 0) return Fail("empty file: " + path);
  }
  MediaOpenOptions o;
  o.format = format_name;
  o.probe_size = kProbeSize;
  o.analyze_duration_us = kAnalyzeDurationUs;
  o.bounds = &bounds_;
  std::string error;
  InputContextPtr fmt = OpenMediaFile(path, o, error);
  if (!fmt) return Fail(error);
  fmt_ = std::move(fmt);
  path_ = path;
  file_size_ = size >= 0 ? size : avio_size(fmt_->pb);
  forced_format_ = format_name;
  video_stream_ = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video_stream_ >= 0 && !IsVideo(fmt_->streams[video_stream_])) video_stream_ = -1;
  if (video_stream_ < 0)
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
      if (IsVideo(fmt_->streams[i])) {
        video_stream_ = int(i);
        break;
      }
  duration_us_ = -1;
  if (DurationNeedsChecking(fmt_.get()) && fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0 &&
      IsLocalPath(path)) {
    // The last packet's time against the announced duration, as ffprobe
    // estimates it: the data wins when the two disagree.
    const int64_t start = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
    const int64_t end = LastPacketEndUs();
    const int64_t measured = end - start;
    if (end > 0 && measured > 0 &&
        std::llabs(measured - fmt_->duration) > std::max<int64_t>(AV_TIME_BASE, fmt_->duration / 20))
      duration_us_ = measured;
  }
  info_text_ = BuildMediaInfoText(fmt_.get(), path_, file_size_, FileDurationUs());
  return true;
}

void TFFDecoder::CloseMedia() {
  sws_.reset();
  scaled_.reset();
  video_codec_.reset();
  fmt_.reset();
  if (frame_) av_frame_unref(frame_.get());
  if (packet_) av_packet_unref(packet_.get());
  video_stream_ = -1;
  path_.clear();
  forced_format_.clear();
  info_text_.clear();
  file_size_ = -1;
  frame_position_ = -1;
  seek_target_ = -1;
  duration_us_ = -1;
  decoded_width_ = decoded_height_ = 0;
  have_frame_ = eof_ = flushing_ = left_start_ = resume_after_key_ = false;
  key_packet_ts_ = key_frame_pts_ = AV_NOPTS_VALUE;
}

int64_t TFFDecoder::LastPacketEndUs() {
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return -1;
  raw->interrupt_callback = bounds_.Callback();
  ArmDeadline();
  if (avformat_open_input(&raw, path_.c_str(), fmt_->iformat, nullptr) < 0) return -1;  // frees raw
  InputContextPtr tail(raw);
  const int64_t size = avio_size(tail->pb);
  if (size > kTailWindow && av_seek_frame(tail.get(), -1, size - kTailWindow, AVSEEK_FLAG_BYTE) < 0)
    return -1;
  PacketPtr p = MakePacket();
  if (!p) return -1;
  int64_t end = -1;
  for (int n = 0; n < 200000 && av_read_frame(tail.get(), p.get()) >= 0; ++n) {
    const AVStream* st = tail->streams[p->stream_index];
    const AVMediaType type = st->codecpar->codec_type;
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts != AV_NOPTS_VALUE && (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO))
      end = std::max(end, ToMicros(ts + std::max<int64_t>(0, p->duration), st->time_base));
    av_packet_unref(p.get());
  }
  return end;
}

int64_t TFFDecoder::FileDurationUs() const {
  if (!fmt_) return -1;
  if (duration_us_ > 0) return duration_us_;
  if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0) return fmt_->duration;
  if (IsPictureDemuxer(fmt_.get()) && video_stream_ >= 0) {
    const AVStream* st = fmt_->streams[video_stream_];
    if (st->nb_frames <= 1) {
      AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
      if (fr.num > 0 && fr.den > 0) return av_rescale(AV_TIME_BASE, fr.den, fr.num);
    }
  }
  return -1;
}

bool TFFDecoder::ReadFileInfo(FileInfo* info) const {
  if (!fmt_) return false;
  info->FileName = path_;
  info->FormatName = fmt_->iformat ? fmt_->iformat->name : "";
  info->FileSize = file_size_;
  info->Duration = FileDurationUs();
  info->StartTime = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
  info->BitRate = fmt_->bit_rate > 0 ? fmt_->bit_rate : -1;
  info->StreamCount = int(fmt_->nb_streams);
  return true;
}

bool TFFDecoder::ReadVideoInfo(int stream, VideoInfo* info) const {
  // See below: a container without a frame size takes the decoder's.
  if (!fmt_) return false;
  if (stream < 0) stream = video_stream_;
  if (!StreamIsVideo(stream)) return false;
  const AVStream* st = fmt_->streams[stream];
  const AVCodecParameters* par = st->codecpar;
  *info = VideoInfo{};
  info->StreamIndex = stream;
  info->CodecName = avcodec_get_name(par->codec_id);
  info->BitRate = par->bit_rate > 0 ? par->bit_rate : -1;
  AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
  if (fr.num > 0 && fr.den > 0) {
    info->FrameRateNum = fr.num;
    info->FrameRateDen = fr.den;
  }
  info->Width = par->width;
  info->Height = par->height;
  if (const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(par->format)))
    info->BitDepth = d->comp[0].depth;
  if ((info->Width <= 0 || info->Height <= 0) && stream == video_stream_ && decoded_width_ > 0)
    info->Width = decoded_width_, info->Height = decoded_height_;
  AVRational sar = av_guess_sample_aspect_ratio(fmt_.get(), const_cast<AVStream*>(st), nullptr);
  if (sar.num > 0 && sar.den > 0 && par->height > 0)
    info->DisplayAspect = double(par->width) * sar.num / (double(par->height) * sar.den);
  const DisplayOrientation turn = OrientationOf(st);
  info->Rotation = turn.Rotation;
  if (turn.Transpose) {
    std::swap(info->Width, info->Height);
    if (info->DisplayAspect > 0) info->DisplayAspect = 1 / info->DisplayAspect;
  }
  info->Duration = st->duration != AV_NOPTS_VALUE ? ToMicros(st->duration, st->time_base) : -1;
  return true;
}

bool TFFDecoder::ReadAudioInfo(int stream, AudioInfo* info) const {
  if (!fmt_) return false;
  if (stream < 0) stream = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (!StreamIsAudio(stream)) return false;
  const AVStream* st = fmt_->streams[stream];
  const AVCodecParameters* par = st->codecpar;
  *info = AudioInfo{};
  info->StreamIndex = stream;
  info->CodecName = avcodec_get_name(par->codec_id);
  info->BitRate = par->bit_rate > 0 ? par->bit_rate : -1;
  info->SampleRate = par->sample_rate > 0 ? par->sample_rate : -1;
  info->Channels = par->ch_layout.nb_channels > 0 ? par->ch_layout.nb_channels : -1;
  info->Duration = st->duration != AV_NOPTS_VALUE ? ToMicros(st->duration, st->time_base) : -1;
  return true;
}

int TFFDecoder::StreamCount() const { return fmt_ ? int(fmt_->nb_streams) : 0; }

int TFFDecoder::VideoStreamCount() const {
  int n = 0;
  for (int i = 0; i < StreamCount(); ++i) n += StreamIsVideo(i);
  return n;
}
int TFFDecoder::AudioStreamCount() const {
  int n = 0;
  for (int i = 0; i < StreamCount(); ++i) n += StreamIsAudio(i);
  return n;
}
int TFFDecoder::SubtitleStreamCount() const {
  int n = 0;
  for (int i = 0; i < StreamCount(); ++i) n += StreamIsSubtitle(i);
  return n;
}
bool TFFDecoder::StreamIsVideo(int s) const {
  return s >= 0 && s < StreamCount() && IsVideo(fmt_->streams[s]);
}
bool TFFDecoder::StreamIsAudio(int s) const {
  return s >= 0 && s < StreamCount() && fmt_->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}
bool TFFDecoder::StreamIsSubtitle(int s) const {
  return s >= 0 && s < StreamCount() && fmt_->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

bool TFFDecoder::OpenVideoDecoder(int stream) {
  video_codec_.reset();
  sws_.reset();
  const AVCodecParameters* par = fmt_->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return Fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id));
  CodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) return Fail("out of memory");
  int ret = avcodec_parameters_to_context(ctx.get(), par);
  if (ret < 0) return Fail("bad codec parameters: " + AvErrorText(ret));
  ctx->pkt_timebase = fmt_->streams[stream]->time_base;
  ctx->thread_count = decoder_threads_;  // 0: the codec's own threads, as many as it likes
  ret = avcodec_open2(ctx.get(), codec, nullptr);
  if (ret < 0) return Fail(std::string("cannot open the ") + codec->name + " decoder: " + AvErrorText(ret));
  video_codec_ = std::move(ctx);
  video_stream_ = stream;
  flushing_ = eof_ = resume_after_key_ = false;
  key_packet_ts_ = AV_NOPTS_VALUE;
  return true;
}

// Feeds the decoder one packet of the video stream, or the flush packet at
// the end of the file. `ended` is set once the flush packet went in.
bool TFFDecoder::ReadPacketForVideo(bool* ended) {
  for (;;) {
    ArmDeadline();
    left_start_ = true;
    int ret = av_read_frame(fmt_.get(), packet_.get());
    if (ret < 0) {
      // End of file, a read error or a time-out all end the stream: what
      // the decoder still holds is flushed out.
      avcodec_send_packet(video_codec_.get(), nullptr);
      flushing_ = true;
      *ended = true;
      return true;
    }
    if (packet_->stream_index != video_stream_) {
      av_packet_unref(packet_.get());
      continue;
    }
    ret = avcodec_send_packet(video_codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    // A damaged packet is skipped; the decoder resynchronises on the next.
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_INVALIDDATA)
      return Fail("decoding failed: " + AvErrorText(ret));
    return true;
  }
}

bool TFFDecoder::DecodeFrame(int stream) {
  if (!fmt_) return Fail("no file open");
  if (stream < 0) stream = video_stream_;
  if (!StreamIsVideo(stream)) return Fail("no video stream");
  if (!video_codec_ || stream != video_stream_)
    if (!OpenVideoDecoder(stream)) return false;
  if (resume_after_key_ && !ResumeAfterKeyFrame()) return false;
  key_packet_ts_ = AV_NOPTS_VALUE;  // frame_ is about to change
  if (eof_) return Fail("end of stream");
  int idle_packets = 0;
  for (;;) {
    int ret = avcodec_receive_frame(video_codec_.get(), frame_.get());
    if (ret == 0) {
      int64_t pts = frame_->best_effort_timestamp;
      if (seek_target_ != AV_NOPTS_VALUE && seek_target_ >= 0 && pts != AV_NOPTS_VALUE &&
          pts < seek_target_) {
        av_frame_unref(frame_.get());
        idle_packets = 0;
        continue;
      }
      seek_target_ = -1;
      TakePicture();
      return true;
    }
    if (ret == AVERROR_EOF || (ret == AVERROR(EAGAIN) && flushing_)) {
      eof_ = true;
      return Fail("end of stream");
    }
    if (ret != AVERROR(EAGAIN)) return Fail("decoding failed: " + AvErrorText(ret));
    if (++idle_packets > kMaxPacketsWithoutPicture) return Fail("no picture could be decoded");
    bool ended = false;
    if (!ReadPacketForVideo(&ended)) return false;
  }
}

void TFFDecoder::TakePicture() {
  have_frame_ = true;
  decoded_width_ = frame_->width, decoded_height_ = frame_->height;
  const int64_t us = ToMicros(frame_->best_effort_timestamp, fmt_->streams[video_stream_]->time_base);
  const int64_t start = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
  frame_position_ = us == AV_NOPTS_VALUE ? frame_position_ : us - start;
}

bool TFFDecoder::SeekVideo(int64_t stream_ts) {
  ArmDeadline();
  left_start_ = true;
  const int ret = av_seek_frame(fmt_.get(), video_stream_, stream_ts, AVSEEK_FLAG_BACKWARD);
  if (video_codec_) avcodec_flush_buffers(video_codec_.get());
  eof_ = flushing_ = resume_after_key_ = false;
  seek_target_ = -1;
  return ret >= 0;
}

bool TFFDecoder::ReadKeyPacket() {
  for (int skipped = 0; skipped <= kMaxPacketsWithoutPicture;) {
    ArmDeadline();
    left_start_ = true;
    const int ret = av_read_frame(fmt_.get(), packet_.get());
    if (ret < 0)
      return Fail(ret == AVERROR_EOF ? "no key frame after the position"
                                     : "cannot read: " + AvErrorText(ret));
    if (packet_->stream_index == video_stream_ && (packet_->flags & AV_PKT_FLAG_KEY)) return true;
    skipped += packet_->stream_index == video_stream_;
    av_packet_unref(packet_.get());
  }
  return Fail("no key frame found");
}

// Decodes packet_ by itself: in, then the end of the stream, so that the
// decoder gives its picture without waiting for the ones that follow.
bool TFFDecoder::DecodeLonePacket() {
  AVCodecContext* c = video_codec_.get();
  avcodec_flush_buffers(c);
  int ret = avcodec_send_packet(c, packet_.get());
  av_packet_unref(packet_.get());
  if (ret < 0) return false;
  ret = avcodec_receive_frame(c, frame_.get());
  if (ret == AVERROR(EAGAIN) && avcodec_send_packet(c, nullptr) >= 0)
    ret = avcodec_receive_frame(c, frame_.get());
  avcodec_flush_buffers(c);  // out of the drained state
  return ret == 0;
}

// Seeks to `target` (stream time base) and reads the key packet that
// starts the picture at or before it into packet_. Demuxers without an
// index (MPEG-TS, raw streams) land near the target, often past the key
// frame before it: seek further back until the key packet is not after the
// target, or the file's start.
// `sought` is where the key packet was found from.
bool TFFDecoder::FindKeyPacket(int64_t target, int64_t* sought) {
  const AVStream* st = fmt_->streams[video_stream_];
  const int64_t first = st->start_time != AV_NOPTS_VALUE
                            ? st->start_time
                            : av_rescale_q(fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time,
                                           AV_TIME_BASE_Q, st->time_base);
  int64_t at = target;
  int64_t step = std::max<int64_t>(1, av_rescale_q(AV_TIME_BASE / 2, AV_TIME_BASE_Q, st->time_base));
  // A demuxer still at the start reads the first key frame as it is; a
  // failed seek reads on from where the demuxer stands.
  const bool seek = left_start_ || target > first;
  for (int tries = 0;; ++tries) {
    if (seek) (void)SeekVideo(at);
    *sought = at;
    const bool found = ReadKeyPacket();
    const int64_t pts =
        found ? (packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts) : AV_NOPTS_VALUE;
    if (!seek || (found && (pts == AV_NOPTS_VALUE || pts <= target)) || at < first || tries == 8)
      return found;
    av_packet_unref(packet_.get());
    at -= step;  // once before the first time stamp: the file's start
    step *= 2;
  }
}

bool TFFDecoder::DecodeKeyFrame(int64_t position_us) {
  if (!fmt_) return Fail("no file open");
  if (video_stream_ < 0) return Fail("no video stream");
  if (!video_codec_ && !OpenVideoDecoder(video_stream_)) return false;
  const AVStream* st = fmt_->streams[video_stream_];
  const int64_t start = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
  const int64_t target =
      av_rescale_q(std::max<int64_t>(0, position_us) + start, AV_TIME_BASE_Q, st->time_base);
  int64_t sought = target;
  if (FindKeyPacket(target, &sought)) {
    const int64_t ts = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
    if (have_frame_ && ts != AV_NOPTS_VALUE && ts == key_packet_ts_) {
      av_packet_unref(packet_.get());
      key_sought_ = sought;
      resume_after_key_ = true;
      return true;
    }
    if (DecodeLonePacket()) {
      TakePicture();
      key_packet_ts_ = ts;
      key_frame_pts_ = frame_->best_effort_timestamp;
      key_sought_ = sought;
      resume_after_key_ = true;
      return true;
    }
  }
  // No key packet, or one that needs what follows it (or is damaged):
  // decode on from there as DecodeFrame does, keeping the first picture.
  key_packet_ts_ = key_frame_pts_ = AV_NOPTS_VALUE;
  (void)SeekVideo(sought);
  return DecodeFrame();
}

// After a key frame decoded alone: back to it, and on to the picture after it.
bool TFFDecoder::ResumeAfterKeyFrame() {
  const int64_t after = key_frame_pts_;
  if (!SeekVideo(key_sought_)) return Fail("seek failed");
  seek_target_ = after == AV_NOPTS_VALUE ? -1 : after + 1;
  return true;
}

bool TFFDecoder::SeekTo(int64_t position_us) {
  if (!fmt_) return Fail("no file open");
  if (position_us < 0) position_us = 0;
  int64_t start = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
  int64_t target = position_us + start;
  int ret;
  int64_t stream_target = -1;
  ArmDeadline();
  if (video_stream_ >= 0) {
    const AVStream* st = fmt_->streams[video_stream_];
    stream_target = av_rescale_q(target, AVRational{1, AV_TIME_BASE}, st->time_base);
    // Demuxers without an index land past the key frame before the target,
    // and decoding from there shows nothing until the next one: start from
    // the key frame FindKeyPacket finds (it reads, so seek there again).
    int64_t from = stream_target;
    if (!FindKeyPacket(stream_target, &from)) from = stream_target;
    av_packet_unref(packet_.get());
    ArmDeadline();
    ret = av_seek_frame(fmt_.get(), video_stream_, from, AVSEEK_FLAG_BACKWARD);
  } else {
    ret = avformat_seek_file(fmt_.get(), -1, INT64_MIN, target, target, 0);
  }
  if (ret < 0) return Fail("seek failed: " + AvErrorText(ret));
  if (video_codec_) avcodec_flush_buffers(video_codec_.get());
  eof_ = flushing_ = resume_after_key_ = false;
  left_start_ = true;
  seek_target_ = stream_target;
  return true;
}

bool TFFDecoder::SetBitmapBits(int bits) {
  if (bits != 24 && bits != 32) return Fail("bitmap depth must be 24 or 32");
  bitmap_bits_ = bits;
  return true;
}

DisplayOrientation TFFDecoder::Orientation() const {
  return video_stream_ >= 0 && fmt_ ? OrientationOf(fmt_->streams[video_stream_]) : DisplayOrientation{};
}

// The last decoded picture's size (a failed decode after it does not wipe
// it), else the container's, turned as the picture is shown.
std::pair<int, int> TFFDecoder::UprightFrameSize() const {
  int w = decoded_width_, h = decoded_height_;
  if ((w <= 0 || h <= 0) && video_stream_ >= 0 && fmt_) {
    const AVCodecParameters* par = fmt_->streams[video_stream_]->codecpar;
    w = par->width, h = par->height;
  }
  if (w <= 0 || h <= 0) return {0, 0};
  return Orientation().Transpose ? std::pair{h, w} : std::pair{w, h};
}
int TFFDecoder::FrameWidth() const { return UprightFrameSize().first; }
int TFFDecoder::FrameHeight() const { return UprightFrameSize().second; }

bool TFFDecoder::FrameToBitmap(FrameBitmap* out) { return FrameToBitmap(out, 0, 0); }

namespace {
// The size QSize(w, h).scaled(max_w, max_h, Qt::KeepAspectRatio) gives,
// only when the picture does not fit already.
std::pair<int, int> FitWithin(int w, int h, int max_w, int max_h) {
  if (max_w <= 0 || max_h <= 0 || (w <= max_w && h <= max_h)) return {w, h};
  const int64_t rw = int64_t(max_h) * w / h;
  if (rw <= max_w) return {std::max<int>(1, int(rw)), max_h};
  return {max_w, std::max<int>(1, int(int64_t(max_w) * h / w))};
}
}  // namespace

bool TFFDecoder::FrameToBitmap(FrameBitmap* out, int max_width, int max_height) {
  if (!have_frame_ || frame_->width <= 0 || frame_->height <= 0) return Fail("no decoded picture");
  const int w = frame_->width, h = frame_->height;
  const DisplayOrientation turn = Orientation();
  const auto [out_w, out_h] =
      FitWithin(turn.Transpose ? h : w, turn.Transpose ? w : h, max_width, max_height);
  // libswscale's output before the turn.
  const int sw = turn.Transpose ? out_h : out_w, sh = turn.Transpose ? out_w : out_h;
  const AVPixelFormat dst_fmt = bitmap_bits_ == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
  const int flags = sw == w && sh == h ? SWS_BILINEAR : SWS_BICUBIC;
  sws_.reset(sws_getCachedContext(sws_.release(), w, h, static_cast<AVPixelFormat>(frame_->format), sw, sh,
                                  dst_fmt, flags, nullptr, nullptr, nullptr));
  if (!sws_) return Fail("no conversion for this picture format");
  out->Width = out_w;
  out->Height = out_h;
  out->Bits = bitmap_bits_;
  out->Stride = bitmap_bits_ == 32 ? out->Width * 4 : (out->Width * 3 + 3) / 4 * 4;
  out->Pixels.assign(size_t(out->Stride) * out->Height, 0);
  if (!ScaleIntoPacked(sws_.get(), frame_.get(), dst_fmt, bitmap_bits_ / 8, turn, out->Pixels.data(),
                       out->Stride, scaled_, sw, sh))
    return Fail("picture conversion failed");
  return true;
}

}  // namespace engine
