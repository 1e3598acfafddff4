// oldfilm_gen OUTPUT: writes the old-film overlay video, 4 s of 320x240 at
// 25 pictures a second, MPEG-4 Part 2 in AVI. Light, slightly warm ground
// with flicker, grain, dust specks, hairs and drifting vertical scratches.
// The frames are multiplied into the picture, so the ground stays near white.
// The file is written under OUTPUT.part and renamed when complete.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/av_ptr.h"

namespace {

// Both sides must be even: grain cells are 2 x 2 pixels and the colour planes have half the width
// and height.
constexpr int kWidth = 320, kHeight = 240, kRate = 25, kFrames = 4 * kRate;

// x is fractional so that a drift of at most half a pixel a frame adds up. A life of 8 to 40
// frames lasts 0.32 to 1.6 s.
struct Scratch {
  double x, drift;
  int life, shade;  // frames left; value the line pulls toward
};

// Draws on the caller's plane, which must hold kWidth * kHeight bytes without row padding and
// outlive the painter. Points outside the picture are dropped; without that check x = 320 would
// land in the next row.
class Painter {
 public:
  explicit Painter(std::vector<uint8_t>& luma) : y_(luma) {}
  // Radius 0 still paints one pixel, radius 1 paints 5 and radius 2 paints 13.
  void Dot(int cx, int cy, int radius, int value) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) Put(cx + dx, cy + dy, value);
  }
  void Put(int x, int y, int value) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) y_[size_t(y) * kWidth + x] = uint8_t(value);
  }
  void Mix(int x, int y, int value, double weight) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    uint8_t& p = y_[size_t(y) * kWidth + x];
    // Weight runs from 0 to 1. A pixel of 226 pulled toward 70 at 0.6 becomes 90.4 + 42, rounded
    // to 132.
    p = uint8_t(std::lround(p * (1 - weight) + value * weight));
  }

 private:
  std::vector<uint8_t>& y_;
};

// Scratches and the random state live on between frames, so one object has to paint all the frames
// in order.
class FilmPainter {
 public:
  // One frame's luma plane.
  void Paint(std::vector<uint8_t>& luma) {
    // Grain in 2 x 2 cells: film-like once scaled up, and it keeps the file small.
    std::uniform_int_distribution<int> grain(-10, 10);
    std::vector<int> cells(size_t(kWidth / 2) * (kHeight / 2));
    for (int& c : cells) c = grain(rng_);
    const int ground = 226 + std::uniform_int_distribution<int>(-6, 6)(rng_);  // flicker
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kWidth / 2.0) / kWidth, dy = (y - kHeight / 2.0) / kHeight;
        // 0 in the middle and 20 in the corners, where dx and dy are both 0.5 in size. The ground
        // thus stays between 190 and 242 before the clamp, which cuts it at 235.
        const double vignette = 40.0 * (dx * dx + dy * dy);
        // Pixel (5, 3) takes cell 1 * 160 + 2 = 162, shared with its three neighbours in the same
        // 2 x 2 block.
        const int g = cells[size_t(y / 2) * (kWidth / 2) + x / 2];
        luma[size_t(y) * kWidth + x] = uint8_t(std::clamp(int(ground - vignette) + g, 16, 235));
      }
    Painter p(luma);
    PaintDust(p);
    PaintHair(p);
    PaintScratches(p);
  }

 private:
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void PaintDust(Painter& p) {
    for (int n = Rand(0, 6); n > 0; --n)
      p.Dot(Rand(0, kWidth - 1), Rand(0, kHeight - 1), Rand(0, 2), Rand(30, 110));
  }

  void PaintHair(Painter& p) {
    // About one frame in ten gets a hair, and for that frame only.
    if (Rand(0, 9) != 0) return;
    double x = Rand(0, kWidth - 1), y = Rand(0, kHeight - 1);
    double angle = Rand(0, 628) / 100.0;
    for (int step = Rand(15, 45); step > 0; --step) {
      p.Put(int(x), int(y), 60);
      // The direction turns by at most 0.2 radians per one-pixel step, so the hair curls instead
      // of zigzagging.
      angle += Rand(-20, 20) / 100.0;
      x += std::cos(angle);
      y += std::sin(angle);
    }
  }

  void PaintScratches(Painter& p) {
    // At most three scratches live at once; below that, a frame starts a new one with a chance of
    // one in six.
    if (scratches_.size() < 3 && Rand(0, 5) == 0)
      scratches_.push_back(
          {double(Rand(10, kWidth - 10)), Rand(-10, 10) / 20.0, Rand(8, 40), Rand(0, 1) ? 70 : 250});
    for (Scratch& s : scratches_) {
      const int x = int(s.x);
      // Leaves out about one pixel in 16 so that the line looks broken.
      for (int y = 0; y < kHeight; ++y)
        if (Rand(0, 15) != 0) p.Mix(x, y, s.shade, 0.6);
      s.x = std::clamp(s.x + s.drift, 0.0, kWidth - 1.0);
      --s.life;
    }
    // Erased after the loop, since erasing inside it would invalidate its iterators. A life of 8
    // is painted in exactly 8 frames.
    std::erase_if(scratches_, [](const Scratch& s) { return s.life <= 0; });
  }

  // The fixed seed makes the same build paint the same frames on every run.
  std::mt19937 rng_{20240501};
  std::vector<Scratch> scratches_;
};

// Code 0 means there is no FFmpeg error text to add. The result, 1, passes through Generate to
// become the exit status.
int Fail(const std::string& what, int code = 0) {
  std::fprintf(stderr, "oldfilm_gen: %s%s%s\n", what.c_str(), code ? ": " : "",
               code ? engine::AvErrorText(code).c_str() : "");
  return 1;
}

// Sends `frame` (null to flush) and writes every packet that comes out.
int EncodeAndWrite(AVCodecContext* enc, AVFormatContext* out, AVStream* st, AVFrame* frame) {
  int r = avcodec_send_frame(enc, frame);
  if (r < 0) return r;
  engine::PacketPtr pkt = engine::MakePacket();
  while ((r = avcodec_receive_packet(enc, pkt.get())) >= 0) {
    // The encoder counts in 1/25 s, but the muxer may have chosen another time base for the stream
    // when the header was written.
    av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if ((r = av_interleaved_write_frame(out, pkt.get())) < 0) return r;
  }
  // EAGAIN means the encoder wants another frame and EOF that the flush is complete; both are
  // success here.
  return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
}

int Generate(const std::string& path) {
  AVFormatContext* raw = nullptr;
  // The format is named outright because it could not be guessed from a path ending in .part.
  int r = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
  if (r < 0) return Fail("no AVI muxer", r);
  engine::OutputContextPtr out(raw);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return Fail("no MPEG-4 encoder");
  engine::CodecContextPtr enc(avcodec_alloc_context3(codec));
  enc->width = kWidth;
  enc->height = kHeight;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = {1, kRate};
  enc->framerate = {kRate, 1};
  enc->gop_size = kRate;
  // Fixes the quantiser at 6 instead of aiming at a bit rate, so the file size follows the
  // content.
  enc->flags |= AV_CODEC_FLAG_QSCALE;
  enc->global_quality = FF_QP2LAMBDA * 6;
  // Has to be set before avcodec_open2, which is when the encoder decides where its headers go.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(enc.get(), codec, nullptr)) < 0) return Fail("cannot open the encoder", r);
  AVStream* st = avformat_new_stream(out.get(), nullptr);
  if (!st) return Fail("cannot add a stream");
  st->time_base = enc->time_base;
  if ((r = avcodec_parameters_from_context(st->codecpar, enc.get())) < 0) return Fail("bad parameters", r);
  if ((r = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Fail("cannot create " + path, r);
  if ((r = avformat_write_header(out.get(), nullptr)) < 0) return Fail("cannot write the header", r);

  engine::FramePtr frame = engine::MakeFrame();
  frame->format = enc->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  if ((r = av_frame_get_buffer(frame.get(), 0)) < 0) return Fail("out of memory", r);
  FilmPainter painter;
  std::vector<uint8_t> luma(size_t(kWidth) * kHeight);
  for (int i = 0; i < kFrames; ++i) {
    // The encoder may still hold the previous picture's buffer; this gives the frame its own copy
    // in that case.
    if ((r = av_frame_make_writable(frame.get())) < 0) return Fail("out of memory", r);
    painter.Paint(luma);
    // Copied row by row because linesize may be larger than the 320 bytes of a luma row.
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&luma[size_t(y) * kWidth], kWidth, frame->data[0] + y * frame->linesize[0]);
    // 128 is neutral in both planes, so 124 takes away a little blue and 134 adds a little red.
    for (int y = 0; y < kHeight / 2; ++y) {  // a faint warm tint
      std::fill_n(frame->data[1] + y * frame->linesize[1], kWidth / 2, uint8_t(124));
      std::fill_n(frame->data[2] + y * frame->linesize[2], kWidth / 2, uint8_t(134));
    }
    frame->pts = i;
    if ((r = EncodeAndWrite(enc.get(), out.get(), st, frame.get())) < 0) return Fail("encoding failed", r);
  }
  // Must come before the trailer, or packets still held in the encoder would be lost.
  if ((r = EncodeAndWrite(enc.get(), out.get(), st, nullptr)) < 0) return Fail("encoding failed", r);
  if ((r = av_write_trailer(out.get())) < 0) return Fail("cannot finish the file", r);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: oldfilm_gen OUTPUT\n");
    return 2;
  }
  const std::string target = argv[1];
  const std::string part = target + ".part";
  int rc = Generate(part);  // the output context is closed when Generate returns
  if (rc == 0 && std::rename(part.c_str(), target.c_str()) != 0) rc = Fail("cannot rename to " + target);
  // Drops the partial file after any failure, a failed rename included.
  if (rc != 0) std::remove(part.c_str());
  return rc;
}
