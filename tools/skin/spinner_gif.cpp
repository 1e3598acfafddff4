/*
 * Draws the frames of a turning spinner as grey levels, maps those levels onto a colour ramp and
 * encodes the result as a GIF through FFmpeg. writeSpinnerGif drives it: one palette for the whole
 * animation, then GifEncoder's open, one add per frame, and finish, in that order. The data goes
 * to a .part file that is renamed once the encoder has closed it. The first error stops the
 * sequence, removes the .part file and is reported to the output folder.
 */
#include "spinner_gif.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/av_ptr.h"
#include "output_folder.h"
#include "paint_kit.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace skin {

namespace {

constexpr int kSize = 48;
constexpr int kFrames = 12;
constexpr int kDelay = 10;  // hundredths of a second per frame

constexpr int kLevels = 128;

// Every colour of the spinner lies between the background and the accent,
// so a ramp between the two is an exact palette. The encoder merges equal
// palette entries and then loses their pixels, so every entry must differ:
// 128 steps keep the ramp distinct, and the unused rest gets distinct
// colours far from it.
std::vector<uint32_t> rampPalette(const QColor& background) {
  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; ++i) {
    // Dividing by kLevels - 1 makes entry 127 the full accent. The filler entries differ by their
    // red value, from (128, 127, 0) to (255, 0, 0). A background close to the accent would round
    // neighbouring ramp steps to the same colour.
    const QColor c =
        i < kLevels ? mix(background, palette::accent, i / double(kLevels - 1)) : QColor(i, 255 - i, 0);
    pal[i] = 0xFF000000u | uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
  }
  return pal;
}

// Frame f as levels 0..255 (0 background, 255 accent).
QImage spinnerFrame(int f) {
  QImage img(kSize, kSize, QImage::Format_Grayscale8);
  img.fill(0);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(kSize / 2.0, kSize / 2.0);
  for (int k = 0; k < kFrames; ++k) {
    // The brightest spoke walks clockwise; the ones behind it fade.
    const int behind = ((f - k) % kFrames + kFrames) % kFrames;
    // Full brightness drops by an eighth per spoke down to a floor of 0.16: 0 behind gives 255, 2
    // gives 191, and 7 to 11 give 41, so the faintest spokes stay visible.
    const int level = qRound(255 * std::max(0.16, 1.0 - behind / 8.0));
    // Without the save and restore the rotations would add up from spoke to spoke.
    p.save();
    p.rotate(k * 360.0 / kFrames);
    p.setPen(QPen(QColor(level, level, level), 4.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -10.5), QPointF(0, -19.5));
    p.restore();
  }
  return img;
}

// Good for one file: open once, add frames in rising pts order, then finish. Frames cannot follow
// finish, which flushes the encoder.
class GifEncoder {
 public:
  bool open(const std::string& path, std::string& error);
  bool add(const QImage& indices, const std::vector<uint32_t>& pal, int64_t pts, std::string& error);
  bool finish(std::string& error);

 private:
  bool drain(std::string& error);

  engine::OutputContextPtr fmt_;
  engine::CodecContextPtr enc_;
  // Belongs to fmt_ and is valid only as long as it is.
  AVStream* stream_ = nullptr;
};

bool GifEncoder::open(const std::string& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  int rc = avformat_alloc_output_context2(&raw, nullptr, "gif", path.c_str());
  fmt_.reset(raw);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
  if (rc < 0 || !codec) {
    error = "no GIF muxer or encoder";
    return false;
  }
  enc_.reset(avcodec_alloc_context3(codec));
  stream_ = avformat_new_stream(fmt_.get(), nullptr);
  if (!enc_ || !stream_) {
    error = "out of memory";
    return false;
  }
  enc_->width = kSize;
  enc_->height = kSize;
  enc_->pix_fmt = AV_PIX_FMT_PAL8;
  enc_->time_base = {1, 100};
  enc_->framerate = {100, kDelay};
  // The parameters are copied after the encoder opens, so the stream also receives what opening
  // filled in.
  if ((rc = avcodec_open2(enc_.get(), codec, nullptr)) < 0 ||
      (rc = avcodec_parameters_from_context(stream_->codecpar, enc_.get())) < 0) {
    error = engine::AvErrorText(rc);
    return false;
  }
  stream_->time_base = enc_->time_base;
  av_opt_set_int(fmt_->priv_data, "loop", 0, 0);  // 0: repeat forever
  if ((rc = avio_open(&fmt_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0 ||
      (rc = avformat_write_header(fmt_.get(), nullptr)) < 0) {
    error = engine::AvErrorText(rc);
    return false;
  }
  return true;
}

// Despite its name, indices holds grey levels 0 to 255 and must be kSize square; pal needs 256
// entries, and pts counts hundredths of a second.
bool GifEncoder::add(const QImage& indices, const std::vector<uint32_t>& pal, int64_t pts,
                     std::string& error) {
  engine::FramePtr frame = engine::MakeFrame();
  if (!frame) {
    error = "out of memory";
    return false;
  }
  frame->format = AV_PIX_FMT_PAL8;
  frame->width = kSize;
  frame->height = kSize;
  int rc = av_frame_get_buffer(frame.get(), 0);
  if (rc < 0) {
    error = engine::AvErrorText(rc);
    return false;
  }
  for (int y = 0; y < kSize; ++y) {
    const uchar* level = indices.constScanLine(y);
    uint8_t* dst = frame->data[0] + y * frame->linesize[0];
    // Scales 0..255 to palette indices 0..127, with 127 added for rounding: 255 gives 127, 128
    // gives 64 and 0 stays 0.
    for (int x = 0; x < kSize; ++x) dst[x] = uint8_t((level[x] * (kLevels - 1) + 127) / 255);
  }
  std::copy(pal.begin(), pal.end(), reinterpret_cast<uint32_t*>(frame->data[1]));
  frame->pts = pts;
  if ((rc = avcodec_send_frame(enc_.get(), frame.get())) < 0) {
    error = engine::AvErrorText(rc);
    return false;
  }
  // Emptying the encoder after each frame keeps it ready to accept the next.
  return drain(error);
}

bool GifEncoder::drain(std::string& error) {
  engine::PacketPtr pkt = engine::MakePacket();
  for (;;) {
    int rc = avcodec_receive_packet(enc_.get(), pkt.get());
    // Both codes mean success: the encoder wants another frame, or it has been flushed.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      error = engine::AvErrorText(rc);
      return false;
    }
    pkt->duration = kDelay;
    // The muxer may have changed the stream's time base while writing the header, so times are
    // converted here. The duration is set first because it is in encoder units too.
    av_packet_rescale_ts(pkt.get(), enc_->time_base, stream_->time_base);
    pkt->stream_index = stream_->index;
    if ((rc = av_interleaved_write_frame(fmt_.get(), pkt.get())) < 0) {
      error = engine::AvErrorText(rc);
      return false;
    }
  }
}

bool GifEncoder::finish(std::string& error) {
  int rc = avcodec_send_frame(enc_.get(), nullptr);
  if (rc < 0 || !drain(error) || (rc = av_write_trailer(fmt_.get())) < 0) {
    // When drain failed it has already set the text, and rc still holds the successful send.
    if (error.empty()) error = engine::AvErrorText(rc);
    return false;
  }
  fmt_.reset();  // closes the file
  return true;
}

}  // namespace

void writeSpinnerGif(OutputFolder& out, const QColor& background) {
  const QString target = out.prepare("Load.gif");
  const QString temp = target + ".part";
  const std::vector<uint32_t> pal = rampPalette(background);
  std::string error;
  bool ok;
  {
    // The scope destroys the encoder before the rename or removal below, on failure as well.
    GifEncoder gif;
    ok = gif.open(temp.toStdString(), error);
    for (int f = 0; ok && f < kFrames; ++f) ok = gif.add(spinnerFrame(f), pal, int64_t(f) * kDelay, error);
    ok = ok && gif.finish(error);
  }
  if (ok && std::rename(temp.toLocal8Bit().constData(), target.toLocal8Bit().constData()) != 0) {
    ok = false;
    error = "cannot rename into place";
  }
  if (!ok) {
    QFile::remove(temp);
    out.fail("Load.gif: " + QString::fromStdString(error));
  }
}

}  // namespace skin
