/*
 * Plays an overlay video in an endless loop and hands back pictures fitted to the caller's frame
 * size. NextOverlay drives the work: DecodePicture pulls one BGR24 picture into decoded_, Rewind
 * restarts the file when it ends, and ResizeBilinear fills fitted_ from the result. OpenLocked,
 * Rewind and DecodePicture take no lock themselves and expect mutex_ to be held. A failed reopen
 * leaves decoder_ null, so that pointer has to be tested again after each Rewind.
 */
#include "editing/effects/old_film_overlay.h"

#include "editing/effects/geometry_effects.h"
#include "engine/av_ptr.h"
#include "engine/media_open.h"
#include "engine/packed_picture.h"

namespace effects {

struct OldFilmOverlay::Decoder {
  std::string path;
  engine::InputContextPtr format;
  engine::CodecContextPtr codec;
  engine::PacketPtr packet = engine::MakePacket();
  engine::FramePtr frame = engine::MakeFrame();
  engine::SwsPtr sws;
  engine::FramePtr scaled;  // padded conversion target
  int stream = -1;
  bool draining = false;  // the end of the file was sent to the decoder
};

namespace {

using Lock = std::lock_guard<std::mutex>;

// Opens `path` and its best video stream's decoder; empty text on success.
std::string OpenDecoder(const std::string& path, engine::InputContextPtr& format,
                        engine::CodecContextPtr& codec, int& stream) {
  engine::MediaOpenOptions options;
  std::string error;
  format = engine::OpenMediaFile(path, options, error);
  if (!format) return error;
  int r = 0;
  const AVCodec* dec = nullptr;
  // Also sets dec to the decoder for the chosen stream, so both results are checked before use.
  stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
  if (stream < 0 || !dec) return "no video stream in " + path;
  codec.reset(avcodec_alloc_context3(dec));
  if (!codec) return "out of memory";
  if ((r = avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar)) < 0)
    return "bad stream parameters in " + path + ": " + engine::AvErrorText(r);
  codec->thread_count = 1;  // a small picture: not worth threads
  if ((r = avcodec_open2(codec.get(), dec, nullptr)) < 0)
    return "cannot open the decoder of " + path + ": " + engine::AvErrorText(r);
  return {};
}

}  // namespace

// Defined here because unique_ptr needs the complete Decoder type to destroy it.
OldFilmOverlay::OldFilmOverlay() = default;
OldFilmOverlay::~OldFilmOverlay() = default;

bool OldFilmOverlay::Open(const std::string& path) {
  Lock lock(mutex_);
  return OpenLocked(path);
}

bool OldFilmOverlay::OpenLocked(const std::string& path) {
  // The old file goes first, so a failure below leaves nothing open.
  decoder_.reset();
  auto d = std::make_unique<Decoder>();
  d->path = path;
  if (!d->packet || !d->frame) {
    error_ = "out of memory";
    return false;
  }
  error_ = OpenDecoder(path, d->format, d->codec, d->stream);
  if (!error_.empty()) return false;
  decoder_ = std::move(d);
  return true;
}

void OldFilmOverlay::Close() {
  Lock lock(mutex_);
  decoder_.reset();
}

bool OldFilmOverlay::IsOpen() const {
  Lock lock(mutex_);
  return decoder_ != nullptr;
}

std::string OldFilmOverlay::ErrorText() const {
  Lock lock(mutex_);
  return error_;
}

bool OldFilmOverlay::SeekToStart() {
  Lock lock(mutex_);
  return Rewind();
}

bool OldFilmOverlay::Rewind() {
  if (!decoder_) return false;
  Decoder& d = *decoder_;
  if (av_seek_frame(d.format.get(), -1, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
    // Drops buffered pictures and ends the drained state; without it the decoder would keep
    // reporting the end of the file.
    avcodec_flush_buffers(d.codec.get());
    d.draining = false;
    return true;
  }
  // Some files cannot seek: start them again from the top.
  const std::string path = d.path;
  // Passes a copy because OpenLocked destroys the Decoder that owns d.path.
  return OpenLocked(path);
}

// Needs decoder_ to be set. Asks the decoder for a picture first and feeds it one packet only when
// it wants more input.
OldFilmOverlay::Step OldFilmOverlay::DecodePicture(TFastBMP& out) {
  Decoder& d = *decoder_;
  // Bounded, so a file of nothing but undecodable packets cannot hang us.
  for (int guard = 0; guard < 4096; ++guard) {
    int r = avcodec_receive_frame(d.codec.get(), d.frame.get());
    if (r == AVERROR_EOF) return Step::End;
    if (r == 0) {
      const AVFrame* f = d.frame.get();
      if (f->width <= 0 || f->height <= 0) return Step::Failed;
      // sws_getCachedContext reuses or frees the context it is given, so ownership is released to
      // it first. Sizes match on both sides: only the pixel format changes here.
      d.sws.reset(sws_getCachedContext(d.sws.release(), f->width, f->height, AVPixelFormat(f->format),
                                       f->width, f->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr,
                                       nullptr));
      if (!d.sws) return Step::Failed;
      if (out.Width() != f->width || out.Height() != f->height || !out.OwnsPixels())
        out = TFastBMP(f->width, f->height);
      const bool ok =
          engine::ScaleIntoPacked(d.sws.get(), f, AV_PIX_FMT_BGR24, 3, engine::DisplayOrientation{},
                                  out.Bits(), out.Stride(), d.scaled);
      av_frame_unref(d.frame.get());
      return ok ? Step::Picture : Step::Failed;
    }
    if (r != AVERROR(EAGAIN)) return Step::Failed;
    if (d.draining) return Step::End;
    r = av_read_frame(d.format.get(), d.packet.get());
    if (r < 0) {
      // The end of the file, or a read error that ends it early.
      avcodec_send_packet(d.codec.get(), nullptr);
      d.draining = true;
      continue;
    }
    if (d.packet->stream_index == d.stream) avcodec_send_packet(d.codec.get(), d.packet.get());
    av_packet_unref(d.packet.get());
  }
  return Step::Failed;
}

const TFastBMP* OldFilmOverlay::NextOverlay(int width, int height,
                                            const std::function<void()>& between_tries) {
  Lock lock(mutex_);
  if (!decoder_ || width <= 0 || height <= 0) return nullptr;
  TFastBMP& picture = decoded_;
  bool have = false;
  int ends = 0, failures = 0;
  // One picture, then tries until one more comes.
  Step step = DecodePicture(picture);
  if (step == Step::Picture) {
    have = true;
  } else {
    // Rewind's result can be ignored here, since the loop condition catches a failed reopen.
    if (step == Step::End) ++ends, Rewind();
    if (step == Step::Failed) ++failures;
  }
  while (decoder_) {
    step = DecodePicture(picture);
    if (step == Step::Picture) {
      have = true;
      break;
    }
    // Two ends with no picture between them: the file has none.
    if (step == Step::End && (++ends > 2 || !Rewind())) break;
    // The ninth failure gives up, counting one from the first try.
    if (step == Step::Failed && ++failures > 8) break;
    if (between_tries) between_tries();
  }
  // If only the first try gave a picture, the call still succeeds.
  if (!have) return nullptr;
  // ResizeBilinear keeps the destination's size, so it must be right beforehand.
  if (fitted_.Width() != width || fitted_.Height() != height) fitted_ = TFastBMP(width, height);
  ResizeBilinear(picture, fitted_);
  return &fitted_;
}

}  // namespace effects
