/*
 * Decides whether an output runs on a constant-quality encoder, which CRF it gets, and how large
 * the file may become. QualityEncoderFor combines the file extension with the chosen encoder name,
 * and the result picks a row of kRows. ItemSizeEstimate is the entry point for size texts: it uses
 * the table when a quality applies and the bit rates otherwise.
 */
#include "tasks/quality_encoder.h"

#include <cctype>

#include "profiles/quality.h"
#include "tasks/apply_profile.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Three spellings mean that no encoder was chosen: an empty text, "-1" and "Smart Fit".
bool IsDefault(const std::string& e) { return e.empty() || e == "-1" || e == "Smart Fit"; }

// Both arrays are indexed directly by the quality value, so a valid quality has to stay within 0
// to 3; slot 0 only fills the place of no quality.
struct QualityRow {
  QualityEncoder encoder;
  int crf[4];  // by quality: none, high, standard, small
  // Typical bits per pixel and frame at each quality, for the size estimate.
  double bits_per_pixel[4];
};

const QualityRow kRows[] = {
    {QualityEncoder::X264, {-1, 20, 23, 26}, {0, 0.14, 0.09, 0.06}},
    {QualityEncoder::X265, {-1, 22, 26, 30}, {0, 0.075, 0.045, 0.028}},
    {QualityEncoder::SvtAv1, {-1, 28, 35, 42}, {0, 0.065, 0.04, 0.025}},
    {QualityEncoder::Vp9, {-1, 28, 33, 38}, {0, 0.08, 0.05, 0.032}},
};

const QualityRow* RowOf(QualityEncoder e) {
  for (const QualityRow& r : kRows)
    if (r.encoder == e) return &r;
  // QualityEncoder::None has no row, so callers must check for null.
  return nullptr;
}

}  // namespace

// The whole name must match, in any letter case; names not listed give None.
QualityEncoder QualityEncoderOfName(const std::string& encoder) {
  const std::string e = Lower(encoder);
  if (e == "h264" || e == "x264" || e == "avc1" || e == "libx264") return QualityEncoder::X264;
  if (e == "h265" || e == "hevc" || e == "x265" || e == "libx265") return QualityEncoder::X265;
  if (e == "av1" || e == "svtav1" || e == "libsvtav1") return QualityEncoder::SvtAv1;
  if (e == "vp9" || e == "libvpx-vp9") return QualityEncoder::Vp9;
  return QualityEncoder::None;
}

QualityEncoder QualityEncoderFor(const std::string& ext_text, const std::string& video_encoder) {
  const std::string ext = Lower(ext_text);
  const bool chosen = !IsDefault(video_encoder);
  const QualityEncoder e = chosen ? QualityEncoderOfName(video_encoder) : QualityEncoder::None;
  // An unknown name gives None and so does not count as modern: "mpeg4" in .mkv still ends up as
  // X264.
  const bool modern = e == QualityEncoder::X265 || e == QualityEncoder::SvtAv1 || e == QualityEncoder::Vp9;
  // As the builder's container rules: Matroska forces H.264 unless a newer
  // codec is chosen, WebM forces VP8 unless VP9 or AV1 is, and the QuickTime
  // family defaults to H.264.
  if (ext == ".mkv") return modern ? e : QualityEncoder::X264;
  if (ext == ".webm")
    return e == QualityEncoder::Vp9 || e == QualityEncoder::SvtAv1 ? e : QualityEncoder::None;
  // Here an explicit choice is respected even without a quality mode: .mp4 gives X264 by default
  // but None for "mpeg4".
  if (ext == ".mp4" || ext == ".m4v" || ext == ".mov") return chosen ? e : QualityEncoder::X264;
  // These containers never offer a quality, whatever encoder is named.
  if (ext == ".ogg" || ext == ".psp" || ext == ".ipod" || ext == ".wmv" || ext == ".rm" || ext == ".rm10")
    return QualityEncoder::None;
  return chosen ? e : QualityEncoder::None;
}

int QualityCrf(QualityEncoder encoder, int quality) {
  const QualityRow* r = RowOf(encoder);
  // X264 at quality 2 gives 23; no row or an invalid quality gives -1.
  return r && profiles::ValidQuality(quality) ? r->crf[quality] : -1;
}

std::string QualitySizeEstimate(const TDVDItem& item, int64_t length_us) {
  const QualityRow* r = RowOf(QualityEncoderFor(item.OutputExt, item.VideoEncoder));
  // Width, height and frame rate each fall back to the source when the output value is not
  // positive, as with -1 for "Smart Fit".
  const int w = item.OutWidth > 0 ? item.OutWidth : item.SourceWidth;
  const int h = item.OutHeight > 0 ? item.OutHeight : item.SourceHeight;
  const double fps = item.FrameRate > 0 ? item.FrameRate : item.SourceFrameRate;
  // A dash is returned when any factor is unknown, since the product would be zero or meaningless.
  if (!r || !profiles::ValidQuality(item.Quality) || w <= 0 || h <= 0 || fps <= 0 || length_us <= 0)
    return "\u2014";
  const int64_t audio =
      item.AudioBitrate > 0 ? item.AudioBitrate : std::max<int64_t>(item.SourceAudioBitrate, 0);
  // X264 at quality 2 with 1920 x 1080 and 25 fps gives 0.09 * 2073600 * 25 = 4665600 bits a
  // second. With 128000 of audio, 60 seconds come to about 34.3 megabytes of 1048576 bytes.
  const double bits_per_second = r->bits_per_pixel[item.Quality] * w * h * fps + double(audio);
  return "about " + MegabytesText(bits_per_second * (double(length_us) / 1e6) / 8 / 1048576);
}

std::string ItemSizeEstimate(const TDVDItem& item, int64_t length_us, int64_t video_bitrate,
                             int64_t audio_bitrate) {
  // The size test sends an audio-only output of 0 x 0 to the bit rate estimate, while -1 x -1 sums
  // to -2 and still counts as a picture.
  if (profiles::ValidQuality(item.Quality) &&
      QualityEncoderFor(item.OutputExt, item.VideoEncoder) != QualityEncoder::None &&
      item.OutWidth + item.OutHeight != 0)
    return QualitySizeEstimate(item, length_us);
  return OutputSizeEstimate(length_us, video_bitrate, audio_bitrate, item.SourceVideoBitrate,
                            item.SourceAudioBitrate);
}

}  // namespace tasks
