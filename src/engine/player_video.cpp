#include "engine/player_video.h"

#include <algorithm>

#include "engine/packed_picture.h"
#include "engine/player_decode_loop.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace engine {
namespace {

// A picture this close before a target counts as reaching it.
constexpr int64_t kTargetSlackUs = 0;

// The display size: the source's display shape fitted into the box, or the
// source size when the box is unknown.
// The size to show `f` at inside the box, as displayed: a transposed
// picture fits with its sides swapped.
void FitSize(const AVFrame* f, bool transpose, int box_w, int box_h, int* w, int* h) {
  double sar =
      f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0 ? av_q2d(f->sample_aspect_ratio) : 1.0;
  double dw = f->width * sar, dh = f->height;
  if (transpose) std::swap(dw, dh);
  if (box_w <= 0 || box_h <= 0) {
    box_w = int(dw + 0.5);
    box_h = int(dh + 0.5);
  }
  double scale = std::min(box_w / dw, box_h / dh);
  *w = std::max(1, int(dw * scale + 0.5));
  *h = std::max(1, int(dh * scale + 0.5));
}

// A packed picture buffer of w x h with a row of slack at its end (libswscale
// may write a little past a row's last pixel).
std::shared_ptr<AVFrame> PackedFrame(int w, int h, int bpp, AVPixelFormat fmt) {
  const int stride = (w * bpp + 3) & ~3;
  AVBufferRef* buf = av_buffer_alloc(size_t(stride) * (h + 1) + AV_INPUT_BUFFER_PADDING_SIZE);
  std::shared_ptr<AVFrame> out(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (!buf || !out) {
    av_buffer_unref(&buf);
    return nullptr;
  }
  out->buf[0] = buf;
  out->data[0] = buf->data;
  out->linesize[0] = stride;
  out->width = w;
  out->height = h;
  out->format = fmt;
  return out;
}

}  // namespace

PlayerVideo::PlayerVideo(PlayerShared& shared, AVFormatContext* fmt, int stream, uintptr_t window)
    : shared_(shared),
      fmt_(fmt),
      stream_(stream),
      window_(window),
      orientation_(OrientationOf(fmt->streams[stream])),
      frame_(MakeFrame()),
      candidate_(MakeFrame()) {}

PlayerVideo::~PlayerVideo() { Stop(); }

bool PlayerVideo::Open(std::string* error) {
  AVStream* st = fmt_->streams[stream_];
  if (!OpenStreamDecoder(st, true, "video", codec_, error)) return false;
  AVRational rate = av_guess_frame_rate(fmt_, st, nullptr);
  if (rate.num > 0 && rate.den > 0) frame_duration_ = av_rescale(AV_TIME_BASE, rate.den, rate.num);
  return frame_ && candidate_;
}

void PlayerVideo::Start() {
  thread_ = std::thread([this] { Run(); });
}

void PlayerVideo::Stop() {
  packets_.Abort();
  pictures_.Abort();
  if (thread_.joinable()) thread_.join();
}

void PlayerVideo::Run() {
  PlayerDecodeSteps steps;
  steps.NewSerial = [this] { have_candidate_ = false; };
  steps.BeforeSend = [this](const AVPacket* packet, int64_t target) { SkipBeforeTarget(packet, target); };
  steps.Frame = [this](AVFrame* frame, int serial, int64_t target) {
    Decoded(frame, serial, target);
    return !shared_.Abort;
  };
  steps.End = [this](int serial) {
    // A target past the last picture shows the last picture.
    if (have_candidate_ && !Emit(candidate_.get(), serial)) return false;
    have_candidate_ = false;
    return pictures_.Push({nullptr, serial, true, 0});
  };
  RunPlayerDecodeLoop(packets_, shared_, codec_.get(), frame_.get(), steps, refused_);
}

// On the way from a key frame to a seek's target, pictures that nothing
// refers to need not be decoded at all.
void PlayerVideo::SkipBeforeTarget(const AVPacket* packet, int64_t target) {
  AVDiscard skip = AVDISCARD_DEFAULT;
  if (packet && packet->pts != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_KEY)) {
    const int64_t pts = shared_.ToPosition(packet->pts, fmt_->streams[stream_]->time_base);
    if (pts + frame_duration_ < target) skip = AVDISCARD_NONREF;
  }
  codec_->skip_frame = skip;
}

void PlayerVideo::Decoded(AVFrame* frame, int serial, int64_t target) {
  int64_t pts = shared_.ToPosition(frame->best_effort_timestamp, fmt_->streams[stream_]->time_base);
  if (pts == AV_NOPTS_VALUE) pts = last_pts_ + frame_duration_;
  frame->pts = pts;  // from here on: microseconds from the file's start
  last_pts_ = pts;
  if (shared_.Serial() != serial) return;
  if (pts + kTargetSlackUs < target) {
    av_frame_unref(candidate_.get());
    have_candidate_ = av_frame_ref(candidate_.get(), frame) >= 0;
    return;
  }
  have_candidate_ = false;
  Emit(frame, serial);
}

bool PlayerVideo::Emit(AVFrame* frame, int serial) {
  std::shared_ptr<TPlayerPicture> picture = Convert(frame);
  if (!picture) return true;  // a picture that cannot be converted is skipped
  picture->Position = frame->pts;
  if (shared_.VideoHook && shared_.Events) {
    THookFrame hook{const_cast<uint8_t*>(picture->Bits), picture->Width, picture->Height, picture->Stride};
    shared_.Events->OnVideoHook(hook, picture->Position);
  }
  int64_t duration =
      frame->pkt_duration > 0
          ? av_rescale_q(frame->pkt_duration, fmt_->streams[stream_]->time_base, AVRational{1, AV_TIME_BASE})
          : frame_duration_;
  return pictures_.Push({std::move(picture), serial, false, duration});
}

std::shared_ptr<TPlayerPicture> PlayerVideo::Convert(AVFrame* frame) {
  int w = 0, h = 0;
  const int box_w = shared_.ScreenWidth > 0 ? shared_.ScreenWidth.load() : shared_.WindowWidth.load();
  const int box_h = shared_.ScreenHeight > 0 ? shared_.ScreenHeight.load() : shared_.WindowHeight.load();
  FitSize(frame, orientation_.Transpose, box_w, box_h, &w, &h);
  // A turned source scales at its coded orientation and is set upright after.
  const int sw = orientation_.Transpose ? h : w, sh = orientation_.Transpose ? w : h;
  // Without a hook the picture goes straight to the screen, whose native
  // layout is 32-bit; a hook gets the depth it asked for.
  const bool bgr24 = shared_.VideoHook && shared_.HookBits == 24;
  const AVPixelFormat fmt = bgr24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
  sws_.reset(sws_getCachedContext(sws_.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                                  sw, sh, fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!sws_) return nullptr;
  const int bpp = bgr24 ? 3 : 4;
  std::shared_ptr<AVFrame> out = PackedFrame(sw, sh, bpp, fmt);
  if (!out) return nullptr;
  if (sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize) <= 0)
    return nullptr;
  if (!orientation_.Upright()) {
    std::shared_ptr<AVFrame> turned = PackedFrame(w, h, bpp, fmt);
    if (!turned) return nullptr;
    TurnPackedRows(out->data[0], out->linesize[0], sw, sh, bpp, orientation_, turned->data[0],
                   turned->linesize[0]);
    out = std::move(turned);
  }
  const int stride = out->linesize[0];
  auto picture = std::make_shared<TPlayerPicture>();
  picture->Bits = out->data[0];
  picture->Width = w;
  picture->Height = h;
  picture->Stride = stride;
  picture->BitsPerPixel = bpp * 8;
  picture->Window = window_;
  picture->Frame = std::move(out);
  return picture;
}

}  // namespace engine
