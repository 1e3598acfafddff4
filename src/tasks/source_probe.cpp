/*
 * Opens a file on one decoder thread, refuses it early when it cannot be used, and otherwise
 * builds a task item from the decoder's information text, its stream reads and the current
 * profile. The steps build on each other: the frame size comes before the aspect, the bit rates
 * before the duration check, and the checked duration before the trim range and the size estimate.
 * The decoder is closed on success and on rejection alike, after the last read from it. The rules
 * for bit rate, size text, duration and output name depend on their arguments alone.
 */
#include "tasks/source_probe.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tasks/apply_profile.h"
#include "tasks/quality_encoder.h"
#include "tasks/stream_lists.h"
#include "tasks/text_helpers.h"
#include "tasks/thumbnail.h"

namespace tasks {
namespace {

constexpr const char* kStillDuration = "00:00:00.040";
// Bits per second. The rate stored on the item is held to this; the duration check works with the
// rate before the cut.
constexpr int64_t kVideoBitrateCeiling = 10000000;

std::string Upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

std::string Trim(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// The 12 characters after "Duration: " must match exactly, so a clip of 00:00:00.080 passes as
// video, and so does a text without a duration.
bool IsStillPicture(const std::string& info) {
  size_t p = info.find("Duration: ");
  return p != std::string::npos && info.compare(p + 10, 12, kStillDuration) == 0;
}

// One kind per stream, indexed by stream number. FillStreamLists relies on that order, so streams
// of no known kind keep their place as Other.
std::vector<StreamKind> StreamKinds(const engine::TFFDecoder& d) {
  std::vector<StreamKind> kinds;
  for (int i = 0; i < d.StreamCount(); ++i)
    kinds.push_back(d.StreamIsAudio(i)      ? StreamKind::Audio
                    : d.StreamIsSubtitle(i) ? StreamKind::Subtitle
                    : d.StreamIsVideo(i)    ? StreamKind::Video
                                            : StreamKind::Other);
  return kinds;
}

// The key frame at or before `position`, converted straight to the row's
// size.
QImage VideoThumbnail(engine::TFFDecoder& d, int64_t position) {
  engine::FrameBitmap bmp;
  d.SetBitmapBits(24);
  if (d.DecodeKeyFrame(position) && d.FrameToBitmap(&bmp, kThumbnailWidth, kThumbnailHeight))
    return MakeThumbnail(bmp);
  // Without a picture the row still gets what MakeThumbnail draws for an empty bitmap, unlike
  // ThumbnailAt, which returns a null image.
  return MakeThumbnail(engine::FrameBitmap{});
}

// One picture at a time needs no frame threads: the probe's decoder runs on
// one thread and gets its setting back afterwards.
class OneDecoderThread {
 public:
  // Holds a reference, so the decoder must outlive this object. The old thread count is read
  // before it is overwritten.
  explicit OneDecoderThread(engine::TFFDecoder& d) : d_(d), saved_(d.DecoderThreads()) {
    d.SetDecoderThreads(1);
  }
  ~OneDecoderThread() { d_.SetDecoderThreads(saved_); }
  OneDecoderThread(const OneDecoderThread&) = delete;
  OneDecoderThread& operator=(const OneDecoderThread&) = delete;

 private:
  engine::TFFDecoder& d_;
  int saved_;
};

// Returns the source's video bit rate without the item's ceiling.
int64_t ReadSourceStreams(engine::TFFDecoder& d, TDVDItem& item) {
  engine::VideoInfo v;
  bool has_video = d.ReadVideoInfo(-1, &v);
  // Without video, -1 is passed, which falls outside the plausible range and leads to the overall
  // rate in the text.
  const int64_t uncapped = UncappedSourceVideoBitrateOf(has_video ? v.BitRate : -1, d.MediaInfoText());
  item.SourceVideoBitrate = std::min<int64_t>(uncapped, kVideoBitrateCeiling);
  item.SourceVideoCodec = has_video ? QString::fromStdString(v.CodecName).toLower().toStdString() : "";
  item.SourceRotation = has_video ? v.Rotation : 0;
  item.SourceBitDepth = has_video ? v.BitDepth : 0;
  // A ratio such as 30000/1001 gives about 29.97; a zero denominator gives 0 instead of a division
  // by zero.
  item.SourceFrameRate = has_video && v.FrameRateDen > 0 ? double(v.FrameRateNum) / v.FrameRateDen : 0;
  engine::AudioInfo a;
  if (d.ReadAudioInfo(-1, &a)) {
    item.SourceAudioCodec = QString::fromStdString(a.CodecName).toLower().toStdString();
    item.SourceSampleRate = a.SampleRate;
    item.SourceAudioBitrate = a.BitRate;
    item.SourceChannels = a.Channels;
  }
  // The aspect is read from stream 0 only, as the argument builder expects.
  engine::VideoInfo v0;
  std::string aspect = FloatText(d.ReadVideoInfo(0, &v0) ? v0.DisplayAspect : -1);
  // Both "-1" and "0" count as no aspect, and the frame's own shape is used instead: 1280 x 720
  // gives the text of 1.777..., and a zero height gives "0".
  if (aspect == "-1") aspect = "0";
  if (aspect == "0")
    aspect = item.SourceHeight > 0 ? FloatText(double(item.SourceWidth) / item.SourceHeight) : "0";
  item.SourceAspect = aspect;
  return uncapped;
}

}  // namespace

QImage ThumbnailAt(engine::TFFDecoder& d, int64_t position_us) {
  engine::FrameBitmap bmp;
  d.SetBitmapBits(24);
  if (d.SeekTo(position_us) && d.DecodeFrame() && d.FrameToBitmap(&bmp, kThumbnailWidth, kThumbnailHeight))
    return MakeThumbnail(bmp);
  return QImage();
}

int64_t SourceVideoBitrateOf(int64_t b, const std::string& info) {
  return std::min<int64_t>(UncappedSourceVideoBitrateOf(b, info), kVideoBitrateCeiling);
}

int64_t UncappedSourceVideoBitrateOf(int64_t b, const std::string& info) {
  int64_t k;
  // Both bounds are exclusive. A rate inside them is cut to whole thousands, so 1,234,567 becomes
  // 1,234,000; one outside them, such as 20,000,000, is looked up in the text.
  if (b > 1000 && b < 10000000) {
    k = b / 1000;
  } else {
    // Stays 1, hence 1000 bits per second, when the text has no readable rate.
    k = 1;
    size_t p = info.find("bitrate: ");
    if (p != std::string::npos) {
      p += 9;
      size_t end = info.find_first_of(",\n", p);
      std::string text = info.substr(p, end == std::string::npos ? std::string::npos : end - p);
      // Drops the four characters of the unit: "466 kb/s" leaves "466 ", trimmed to "466", and the
      // result is 466,000. A text of four characters or fewer, such as "N/A", becomes empty and
      // does not parse.
      text = Trim(text.size() > 4 ? text.substr(0, text.size() - 4) : "");
      bool ok = false;
      qlonglong n = QString::fromStdString(text).toLongLong(&ok);
      if (ok) k = n;
    }
  }
  // The clamp comes before the multiplication, so a huge number in the text cannot overflow.
  return std::clamp<int64_t>(k, INT64_MIN / 1000, INT64_MAX / 1000) * 1000;
}

std::string SourceSizeTextOf(const std::string& info) {
  size_t p = info.find("File Size: ");
  if (p == std::string::npos) return "";
  p += 11;
  size_t end = info.find_first_of("\r\n", p);
  std::string s = info.substr(p, end == std::string::npos ? std::string::npos : end - p);
  size_t dot = s.find('.');
  // Removes the dot and two decimals, leaving the unit in place.
  if (dot != std::string::npos) s.erase(dot, 3);
  return Upper(s);
}

int64_t CheckedDuration(int64_t duration, int64_t file_size, int64_t vbr, int64_t abr) {
  // Roughly megabytes per second, counting ten bits to a byte: 900,000 plus 100,000 gives 0.1. A
  // 100 MB file then comes to 1000 seconds, or 1,000,000,000 microseconds.
  double per = (double(vbr) + double(abr)) / 1000 / 10000;
  if (per <= 0 || duration > 1) return duration;
  double estimate = double(RoundHalfEven((double(file_size) / 1048576) / per)) * 1000000;
  // The divisor is kept at 1 or more, so an unknown duration of 0 or below does not divide by zero
  // or turn the sign. The upper bound keeps the cast to int64_t within range.
  if (estimate / double(std::max<int64_t>(duration, 1)) > 6 && estimate < 9.0e18) return int64_t(estimate);
  return duration;
}

std::string OutputNameFor(const std::string& file, int task_count) {
  std::string name = std::filesystem::path(file).filename().string();
  for (char& c : name)
    if (c == '.') c = '_';
  return name + "_Output_" + std::to_string(task_count + 1);
}

ProbeOutcome Probe(engine::TFFDecoder& d, const std::string& file, const ProbeInput& in) {
  ProbeOutcome out;
  // Runs before the guard below is destroyed, so the file is closed first and the thread count
  // restored second.
  auto reject = [&](std::string why) {
    d.CloseMedia();
    out.Item.reset();
    out.Rejection = std::move(why);
    return std::move(out);
  };
  if (!in.Profile) return reject("no current profile");
  OneDecoderThread one_thread(d);
  if (!d.OpenMedia(file, in.ForcedFormat)) return reject(d.LastErrorText());
  // The decode is tried on audio-only files too, but its failure counts only when there is a video
  // stream.
  if (!d.DecodeKeyFrame(0) && d.VideoStreamCount() > 0) return reject("the first picture cannot be decoded");
  const std::string info = d.MediaInfoText();
  if (IsStillPicture(info)) return reject("a single still picture");
  std::error_code ec;
  int64_t file_size = int64_t(std::filesystem::file_size(file, ec));
  if (ec) file_size = 0;

  auto item = std::make_unique<TDVDItem>();
  item->SourcePath = file;
  item->ForcedFormat = d.ForcedFormatName();
  item->Checked = true;
  item->Downloading = false;
  engine::FileInfo fi;
  // 1 stands for an unknown duration; CheckedDuration may replace it further down. The thumbnail
  // position is taken from the value before that check, so an unknown duration gives position 0.
  item->Duration = d.ReadFileInfo(&fi) && fi.Duration > 0 ? fi.Duration : 1;
  item->SourceSizeText = SourceSizeTextOf(info);
  FillStreamLists(StreamLists(info), StreamKinds(d), *item);
  // The thumbnail: the key frame at or before 2 % into the source.
  if (in.WithThumbnail)
    item->Thumbnail = d.VideoStreamCount() == 0
                          ? AudioThumbnail(in.AudioPicture)
                          : VideoThumbnail(d, RoundHalfEven(double(item->Duration) * 0.02));
  CopyProfileValues(*item, *in.Profile, in.ProfileIndex);
  item->OutWidth = in.Profile->Width;
  item->OutHeight = in.Profile->Height;

  item->SourceWidth = item->FrameWidth = d.FrameWidth();
  item->SourceHeight = item->FrameHeight = d.FrameHeight();
  item->AspectClass = 999;
  item->Volume = -1;
  const int64_t file_video_bitrate = ReadSourceStreams(d, *item);

  item->OutputName = item->OutputNameW = OutputNameFor(file, in.TaskCount);
  std::string ext = std::filesystem::path(file).extension().string();
  item->SourceExt = Upper(ext.empty() ? ext : ext.substr(1));
  item->VideoStreamCount = d.VideoStreamCount();
  item->AudioStreamCount = d.AudioStreamCount();

  // Takes the uncapped rate. A 600 MB file at 50,000,000 bits per second comes to 120 seconds;
  // with the rate cut to 10,000,000 it would come to 600.
  item->Duration = CheckedDuration(item->Duration, file_size, file_video_bitrate, item->SourceAudioBitrate);
  item->DurationText = ClockText(item->Duration);
  item->TrimStart = 0;
  item->TrimEnd = item->Duration;
  item->OutputSizeText =
      ItemSizeEstimate(*item, item->Duration, in.Profile->Video_Bitrate, in.Profile->Audio_Bitrate);
  item->StatusText = "Ready";
  d.CloseMedia();
  out.Item = std::move(item);
  return out;
}

}  // namespace tasks
