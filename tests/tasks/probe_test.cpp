/*
 * Runs Probe on real media files and checks the item or the rejection that comes back. Most cases
 * go through ProbeFile, which supplies a fixed profile and a fresh decoder; expected values come
 * from ffprobe, from the ffmpeg tool or from what is known of the fixture. The rules for bit rate,
 * size text, duration and output name are also called directly with made-up input. Both command
 * line tools must be installed, because several cases start them through RunCommand.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixtures.h"
#include "tasks/source_probe.h"
#include "tasks/task_list.h"
#include "tasks/task_list_file.h"
#include "tasks/thumbnail.h"

using namespace tasks;
using testsupport::Fixture;

namespace {

// FillsTheItemFromProfileAndRules compares several of these values with the finished item, so a
// change here has to be repeated there.
profiles::TFormat Mp4Profile() {
  profiles::TFormat f;
  f.Name = "MP4 Video";
  f.ShortName = "MP4";
  f.Ext = ".mp4";
  f.Width = 640;
  f.Height = 360;
  f.Video_Bitrate = 1500000;
  f.Audio_Bitrate = 128000;
  f.Frame_Rate = -1;
  f.Sample_Rate = 44100;
  f.Channels = 2;
  f.VideoEncoder = "-1";
  f.AudioEncoder = "-1";
  f.Norm = 1;
  f.Formate = 3;
  return f;
}

// ProbeInput takes the profile by address, so it is static: built once and alive through each
// call. The check after Probe applies to rejected files too, so the decoder has to be closed on
// both outcomes.
ProbeOutcome ProbeFile(const std::string& path, int task_count = 0, const QImage& picture = QImage()) {
  static profiles::TFormat profile = Mp4Profile();
  engine::TFFDecoder decoder;
  ProbeInput in;
  in.Profile = &profile;
  in.ProfileIndex = 7;
  in.TaskCount = task_count;
  in.AudioPicture = picture;
  ProbeOutcome out = Probe(decoder, path, in);
  EXPECT_FALSE(decoder.IsOpen());
  return out;
}

// The path goes to the shell in single quotes and must not contain one itself. A failed run is
// reported but does not stop the case; output that does not parse gives an empty object, whose
// members then read as 0 or as empty text.
QJsonObject FfprobeOf(const std::string& path) {
  int status = 0;
  std::string json =
      testsupport::RunCommand("ffprobe -v quiet -of json -show_format -show_streams '" + path + "'", &status);
  EXPECT_EQ(status, 0) << path;
  return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// Turns ffprobe's fractions into a number: "30000/1001" gives about 29.97. "0/0" and a missing
// field both give 0, which also avoids a division by zero.
double Rate(const QString& fraction) {
  QStringList p = fraction.split('/');
  return p.size() == 2 && p[1].toDouble() != 0 ? p[0].toDouble() / p[1].toDouble() : 0;
}

}  // namespace

// The probe's fields against ffprobe's independent view of the same files.
TEST(Probe, AgreesWithFfprobe) {
  for (const char* name : {"av.mp4", "av.avi", "wide.mkv", "audio.mp3", "audio.wav", "video_only.mp4",
                           "two_audio.mkv", "subs.mkv"}) {
    SCOPED_TRACE(name);
    ProbeOutcome out = ProbeFile(Fixture(name));
    ASSERT_TRUE(out.Item) << out.Rejection;
    const TDVDItem& item = *out.Item;
    QJsonObject probe = FfprobeOf(Fixture(name));
    double seconds = probe["format"].toObject()["duration"].toString().toDouble();
    // ffprobe states seconds, the item holds microseconds; the tolerance of 1000 is one
    // millisecond.
    EXPECT_NEAR(double(item.Duration), seconds * 1e6, 1000);
    QJsonObject video, audio;
    int videos = 0, audios = 0, subtitles = 0;
    for (const QJsonValue& v : probe["streams"].toArray()) {
      QJsonObject s = v.toObject();
      QString type = s["codec_type"].toString();
      if (type == "video") {
        // The first video stream is the one compared, even if more follow.
        if (!videos++) video = s;
      } else if (type == "audio") {
        // The first audio stream counts until a later one carries the default flag, so the item is
        // expected to describe the default track rather than simply the first.
        if (!audios++ || s["disposition"].toObject()["default"].toInt()) audio = s;
      } else if (type == "subtitle") {
        ++subtitles;
      }
    }
    EXPECT_EQ(item.VideoStreamCount, videos);
    EXPECT_EQ(item.AudioStreamCount, audios);
    // The two extra entries are the fixed "None" and "Add subtitle" round the real streams.
    EXPECT_EQ(int(item.Subtitles.size()), subtitles + 2);
    // A file without audio still has one entry in its track list, hence the minimum of 1.
    EXPECT_EQ(int(item.AudioTracks.size()), std::max(audios, 1));
    // For audio files the video object stays empty, so these comparisons demand 0 for the sizes
    // and rate and an empty codec name.
    EXPECT_EQ(item.SourceWidth, video["width"].toInt());
    EXPECT_EQ(item.SourceHeight, video["height"].toInt());
    EXPECT_EQ(item.FrameWidth, item.SourceWidth);
    EXPECT_EQ(item.SourceVideoCodec, video["codec_name"].toString().toStdString());
    EXPECT_NEAR(item.SourceFrameRate, Rate(video["avg_frame_rate"].toString()), 1e-9);
    EXPECT_EQ(item.SourceAudioCodec, audio["codec_name"].toString().toStdString());
    EXPECT_EQ(item.SourceSampleRate, audio.isEmpty() ? 0 : audio["sample_rate"].toString().toLongLong());
    EXPECT_EQ(item.SourceChannels, audio["channels"].toInt());
    // Some containers state no bit rate for the audio stream; then there is nothing to compare
    // with.
    if (audio.contains("bit_rate")) {
      EXPECT_EQ(item.SourceAudioBitrate, audio["bit_rate"].toString().toLongLong());
    }
    // Stream bit rates where ffprobe knows one, else the overall rate.
    int64_t vbr = video.contains("bit_rate") ? video["bit_rate"].toString().toLongLong()
                                             : probe["format"].toObject()["bit_rate"].toString().toLongLong();
    EXPECT_EQ(item.SourceVideoBitrate, std::min<int64_t>(vbr / 1000 * 1000, 10000000));
    // Rounding to two decimals has to come before the cut, as cutting 85.998 directly would give
    // 85. The unit is fixed to KB, so fixtures in this list must be small enough to be shown in
    // it.
    auto size = std::filesystem::file_size(Fixture(name));
    // "85.998 KB" shows as "86.00 KB" and loses its decimals.
    EXPECT_EQ(item.SourceSizeText,
              std::to_string(int64_t(std::round(double(size) / 1024 * 100)) / 100) + " KB");
  }
}

// Raw samples carry no header, so only a named demuxer reads them; the item
// keeps that name for its conversion after the probe has closed the file.
TEST(Probe, AForcedDemuxerStaysWithTheItem) {
  // Without a named demuxer the same file is refused, which shows that the success below is due to
  // the name.
  EXPECT_FALSE(ProbeFile(Fixture("tone.pcm")).Item);
  static profiles::TFormat profile = Mp4Profile();
  engine::TFFDecoder decoder;
  ProbeInput in;
  in.Profile = &profile;
  in.ForcedFormat = "s16le";
  ProbeOutcome out = Probe(decoder, Fixture("tone.pcm"), in);
  ASSERT_TRUE(out.Item) << out.Rejection;
  EXPECT_EQ(out.Item->ForcedFormat, "s16le");
  EXPECT_FALSE(decoder.IsOpen());
  EXPECT_EQ(out.Item->AudioStreamCount, 1);
  // A file opened without a forced name must leave the field empty.
  EXPECT_EQ(ProbeFile(Fixture("av.mp4")).Item->ForcedFormat, "");
}

TEST(Probe, FillsTheItemFromProfileAndRules) {
  // Two tasks already in the list make this the third, hence the "_3" at the end of the output
  // name.
  ProbeOutcome out = ProbeFile(Fixture("av.avi"), 2);
  ASSERT_TRUE(out.Item);
  const TDVDItem& i = *out.Item;
  EXPECT_EQ(i.SourcePath, Fixture("av.avi"));
  EXPECT_TRUE(i.Checked);
  EXPECT_FALSE(i.Done || i.Downloading || i.Merged || i.Trimmed || i.Cropped || i.Highlighted);
  EXPECT_EQ(i.OutputName, "av_avi_Output_3");
  EXPECT_EQ(i.OutputNameW, i.OutputName);
  EXPECT_EQ(i.SourceExt, "AVI");
  EXPECT_EQ(i.DurationText, "00:00:02");
  EXPECT_EQ(i.TrimStart, 0);
  EXPECT_EQ(i.TrimEnd, i.Duration);
  EXPECT_EQ(i.StatusText, "Ready");
  EXPECT_EQ(i.AspectClass, 999);
  EXPECT_EQ(i.Volume, -1);
  // The aspect is text with up to fifteen significant digits: 4/3 here and 16/9 for the wide file
  // below.
  EXPECT_EQ(i.SourceAspect, "1.33333333333333");
  EXPECT_EQ(i.ProfileIndex, 7);
  EXPECT_EQ(i.ProfileName, "MP4 Video");
  EXPECT_EQ(i.ShortName, "MP4");
  EXPECT_EQ(i.OutputExt, ".mp4");
  EXPECT_EQ(i.OutWidth, 640);
  EXPECT_EQ(i.VideoBitrate, 1500000);
  EXPECT_EQ(i.Norm, 1);
  EXPECT_EQ(i.Formate, 3);
  EXPECT_EQ(i.OutputSizeText, "0 MB");
  // This track shows no language, and the text keeps two leading blanks in front of the codec.
  EXPECT_EQ(i.AudioTracks, std::vector<std::string>{"  mp3, 44100 Hz, stereo,1"});

  ProbeOutcome wide = ProbeFile(Fixture("wide.mkv"));
  ASSERT_TRUE(wide.Item);
  EXPECT_EQ(wide.Item->SourceAspect, "1.77777777777778");
  ProbeOutcome two = ProbeFile(Fixture("two_audio.mkv"));
  ASSERT_TRUE(two.Item);
  // The French track is expected at the head of the list although its text ends in 2.
  EXPECT_EQ(two.Item->AudioTracks[0], "French aac (LC), 44100 Hz, stereo,2");
  ProbeOutcome subs = ProbeFile(Fixture("subs.mkv"));
  ASSERT_TRUE(subs.Item);
  EXPECT_EQ(subs.Item->Subtitles, (std::vector<std::string>{"None", "English,2", "ger,3", "Add subtitle"}));
}

TEST(Probe, RejectsWhatCannotBeConverted) {
  // The directory itself is the last path tried, so a path that exists but is no file must be
  // refused as well.
  testsupport::TempDir dir;
  for (const std::string& path :
       {Fixture("still.png"), Fixture("still.jpg"), Fixture("truncated.mp4"), Fixture("random.avi"),
        Fixture("empty.mp4"), dir.file("missing.avi"), dir.path().string()}) {
    ProbeOutcome out = ProbeFile(path);
    EXPECT_FALSE(out.Item) << path;
    // A refusal without a reason would leave the user with nothing to read, so the text is
    // required along with the missing item.
    EXPECT_FALSE(out.Rejection.empty()) << path;
  }
}

TEST(Probe, UnknownDurationIsEstimatedFromSize) {
  ProbeOutcome out = ProbeFile(Fixture("unknown.h264"));
  ASSERT_TRUE(out.Item) << out.Rejection;
  const TDVDItem& i = *out.Item;
  EXPECT_EQ(i.SourceVideoBitrate, 1000);  // no rate known anywhere
  int64_t size = int64_t(std::filesystem::file_size(Fixture("unknown.h264")));
  // The estimate divides the size in MiB by the rate over ten million: 1000 gives 0.0001, so 1 MiB
  // would read as 10000 s. It is rounded to whole seconds before the step to microseconds.
  EXPECT_EQ(i.Duration, std::llround(double(size) / 1048576 / 0.0001) * 1000000);
  EXPECT_EQ(i.TrimEnd, i.Duration);
}

// A source above the item's bit rate ceiling (raw pictures, 138 Mbit/s)
// keeps the duration it states: size over the ceilinged rate would read
// several times longer.
TEST(Probe, HighBitRateKeepsItsDuration) {
  testsupport::TempDir dir;
  const std::string raw = dir.file("raw.avi");
  int status = 0;
  testsupport::RunCommand(
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
      "testsrc2=size=640x360:rate=25 -frames:v 10 -c:v rawvideo -pix_fmt rgb24 '" +
          raw + "'",
      &status);
  ASSERT_EQ(status, 0);
  ProbeOutcome out = ProbeFile(raw);
  ASSERT_TRUE(out.Item) << out.Rejection;
  EXPECT_EQ(out.Item->SourceVideoBitrate, 10000000);
  const double seconds = FfprobeOf(raw)["format"].toObject()["duration"].toString().toDouble();
  // Ten pictures at 25 per second last 0.4 s. Their 6.6 MiB over the ceiling of 10 Mbit/s would be
  // estimated at about 7 s, far outside the tolerance.
  EXPECT_NEAR(double(out.Item->Duration) / 1e6, seconds, 0.05);
  EXPECT_EQ(out.Item->TrimEnd, out.Item->Duration);
  // The text drops fractions of a second, so 0.4 s shows as zero.
  EXPECT_EQ(out.Item->DurationText, "00:00:00");
}

TEST(Probe, ThumbnailsAreLetterboxedOrTheAudioPicture) {
  ProbeOutcome wide = ProbeFile(Fixture("wide.mkv"));
  ASSERT_TRUE(wide.Item);
  const QImage& t = wide.Item->Thumbnail;
  // A 16:9 picture 130 wide is 73 high, which leaves 26 of the 99 rows, 13 above and 13 below.
  // Rows 2 and 96 lie in those bands and row 49 in the picture.
  ASSERT_EQ(t.size(), QSize(130, 99));
  EXPECT_EQ(t.pixelColor(65, 2), QColor(Qt::black));  // band above the 130 x 73 picture
  EXPECT_EQ(t.pixelColor(65, 96), QColor(Qt::black));
  EXPECT_NE(t.pixelColor(65, 49), QColor(Qt::black));

  // A square picture in one colour: the centre pixel stays red however it is scaled into the
  // thumbnail.
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  ProbeOutcome audio = ProbeFile(Fixture("audio.mp3"), 0, red);
  ASSERT_TRUE(audio.Item);
  EXPECT_EQ(audio.Item->Thumbnail.size(), QSize(130, 99));
  EXPECT_EQ(audio.Item->Thumbnail.pixelColor(65, 49), QColor(Qt::red));
  EXPECT_EQ(audio.Item->SourceAspect, "0");
  EXPECT_EQ(audio.Item->AudioTracks, std::vector<std::string>{"  mp3, 44100 Hz, stereo,0"});

  // No picture is passed here, so the item must get the same built-in image that AudioThumbnail
  // returns for a null one.
  ProbeOutcome fallback = ProbeFile(Fixture("audio.wav"));
  ASSERT_TRUE(fallback.Item);
  EXPECT_EQ(fallback.Item->Thumbnail, AudioThumbnail(QImage()));
  EXPECT_FALSE(fallback.Item->Thumbnail.isNull());
}

// The command line's probe leaves the picture out and nothing else: the
// item saves exactly as the window's does once its thumbnail is dropped,
// and the same files are refused for the same reasons.
TEST(Probe, WithoutTheThumbnailOnlyThePictureIsMissing) {
  // Static, so that the lambda can use it without a capture.
  static profiles::TFormat profile = Mp4Profile();
  auto probe = [](const std::string& path, bool thumbnail) {
    engine::TFFDecoder decoder;
    ProbeInput in;
    in.Profile = &profile;
    if (!thumbnail) in.WithThumbnail = false;  // the window's probe keeps the default
    ProbeOutcome out = Probe(decoder, path, in);
    EXPECT_FALSE(decoder.IsOpen());
    return out;
  };
  for (const char* name : {"av.avi", "wide.mkv", "video_only.mp4", "audio.mp3", "audio.wav", "subs.mkv",
                           "unknown.h264", "still.png", "truncated.mp4", "random.avi"}) {
    SCOPED_TRACE(name);
    ProbeOutcome window = probe(Fixture(name), true);
    ProbeOutcome command_line = probe(Fixture(name), false);
    // Both probes must agree on acceptance before either item is used; a refused file has no item
    // to compare.
    ASSERT_EQ(bool(window.Item), bool(command_line.Item));
    EXPECT_EQ(window.Rejection, command_line.Rejection);
    if (!window.Item) continue;
    EXPECT_EQ(window.Item->Thumbnail.size(), QSize(130, 99));
    EXPECT_TRUE(command_line.Item->Thumbnail.isNull());
    // The thumbnail is part of the saved form, so it has to go before the two texts can match.
    // Comparing the saved forms covers the saved fields without listing them here.
    window.Item->Thumbnail = QImage();
    TaskList a, b;
    a.Append(std::move(window.Item));
    b.Append(std::move(command_line.Item));
    EXPECT_EQ(TaskListToJson(a), TaskListToJson(b));
  }
}

TEST(ProbeRules, VideoBitrateSizeTextAndDuration) {
  const std::string info = "  Duration: 00:01:00.000, start: 0.000000, bitrate: 530 kb/s\n";
  // A stated rate is used between the limits 1000 and 10000000, neither included. Otherwise the
  // "bitrate:" figure counts, 530 kb/s giving 530000, cut at the upper limit; with no figure to
  // read the result is 1000.
  EXPECT_EQ(SourceVideoBitrateOf(5000000, info), 5000000);
  EXPECT_EQ(SourceVideoBitrateOf(1000, info), 530000);  // not above 1000
  EXPECT_EQ(SourceVideoBitrateOf(10000000, info), 530000);
  EXPECT_EQ(SourceVideoBitrateOf(-1, "bitrate: 20000 kb/s\n"), 10000000);
  EXPECT_EQ(SourceVideoBitrateOf(-1, "bitrate: N/A\n"), 1000);
  EXPECT_EQ(SourceVideoBitrateOf(-1, ""), 1000);

  // The number loses its decimals without rounding, 110.67 giving 110, and the unit is put in
  // capitals. The value may end at a line break or at the end of the text.
  EXPECT_EQ(SourceSizeTextOf("  File Size: 110.67 KB\n  File Name: x"), "110 KB");
  EXPECT_EQ(SourceSizeTextOf("File Size: 1.50 mb"), "1 MB");
  EXPECT_EQ(SourceSizeTextOf("File Size: 512 kb\n"), "512 KB");
  EXPECT_EQ(SourceSizeTextOf("nothing"), "");

  // The same reading without the ceiling: 60000 kb/s stays 60000000, where the capped rule would
  // return 10000000.
  EXPECT_EQ(UncappedSourceVideoBitrateOf(-1, "bitrate: 60000 kb/s\n"), 60000000);
  EXPECT_EQ(UncappedSourceVideoBitrateOf(5000000, ""), 5000000);

  // 10 MiB at 1 Mbit/s reads as 100 s: taken only when the file does not
  // know its duration (1), never over a duration it states.
  EXPECT_EQ(CheckedDuration(60000000, 10 * 1048576, 1000000, 0), 60000000);
  EXPECT_EQ(CheckedDuration(10000000, 10 * 1048576, 1000000, 0), 10000000);
  EXPECT_EQ(CheckedDuration(1, 10 * 1048576, 1000000, 0), 100000000);
  // A duration of 0 counts as unknown just like 1.
  EXPECT_EQ(CheckedDuration(0, 10 * 1048576, 1000000, 0), 100000000);
  EXPECT_EQ(CheckedDuration(1, 10 * 1048576, 0, 0), 1);  // no rate: nothing to estimate from

  // The directory is dropped, dots become underscores, the one before the extension included, and
  // the number is the task count plus one.
  EXPECT_EQ(OutputNameFor("/a/b/clip.avi", 2), "clip_avi_Output_3");
  EXPECT_EQ(OutputNameFor("/a/my.file.v2.mkv", 0), "my_file_v2_mkv_Output_1");
}

// libswscale writes past the end of a row whose width is a multiple of 8
// but not of 16; the probe's picture buffers must hold what it writes. Run
// under the sanitized build, an overflow aborts here.
TEST(Probe, EveryWidthConvertsWithinItsBuffers) {
  testsupport::TempDir dir;
  std::vector<std::pair<int, int>> sizes;
  // Steps of 8 from 128 to 2048 give 241 widths, about half of them not multiples of 16. The small
  // height keeps the files cheap to make; the extra sizes add taller pictures whose widths, 1080
  // and 200, are also odd multiples of 8.
  for (int w = 128; w <= 2048; w += 8) sizes.emplace_back(w, 16);
  for (auto s : {std::pair{1080, 1080}, {1080, 1920}, {200, 200}}) sizes.push_back(s);
  auto name = [&](std::pair<int, int> s) {
    return dir.file(std::to_string(s.first) + "x" + std::to_string(s.second) + ".mkv");
  };
  // A few outputs per ffmpeg run, one encoder thread each: hundreds of x264
  // encoders in one process take gigabytes.
  for (size_t first = 0; first < sizes.size(); first += 16) {
    // 0.08 s at 25 pictures per second is two frames, enough for a probe. Each output then carries
    // its own scale filter.
    std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=0.08";
    for (size_t i = first; i < std::min(sizes.size(), first + 16); ++i)
      command += " -vf scale=" + std::to_string(sizes[i].first) + ":" + std::to_string(sizes[i].second) +
                 " -c:v libx264 -preset ultrafast -threads 1 -pix_fmt yuv420p '" + name(sizes[i]) + "'";
    int status = 0;
    testsupport::RunCommand(command, &status);
    ASSERT_EQ(status, 0);
  }
  // One decoder serves the whole loop, so reopening it with another size must also bring fitting
  // buffers.
  engine::TFFDecoder thirty_two;
  for (auto s : sizes) {
    SCOPED_TRACE(name(s));
    ProbeOutcome out = ProbeFile(name(s));
    ASSERT_TRUE(out.Item) << out.Rejection;
    EXPECT_EQ(out.Item->SourceWidth, s.first);
    EXPECT_EQ(out.Item->SourceHeight, s.second);
    engine::FrameBitmap bmp;
    // The order matters: open, choose the pixel size, decode, then convert. The chain stops at the
    // first failure, so the error text belongs to that step.
    ASSERT_TRUE(thirty_two.OpenMedia(name(s)) && thirty_two.SetBitmapBits(32) && thirty_two.DecodeFrame() &&
                thirty_two.FrameToBitmap(&bmp))
        << thirty_two.LastErrorText();
    // Rows are expected without padding, which leaves no spare bytes at their ends to hide an
    // overrun.
    EXPECT_EQ(bmp.Stride, s.first * 4);
    EXPECT_EQ(bmp.Pixels.size(), size_t(bmp.Stride) * s.second);
  }
}

// A stream turned -90 degrees by its display matrix reads as the viewer sees
// it: size swapped, the rotation reported, pictures upright as the ffmpeg
// tool shows them.
TEST(Probe, RotatedSourcesReadUpright) {
  const std::string file = Fixture("rotated.mp4");
  ProbeOutcome out = ProbeFile(file);
  ASSERT_TRUE(out.Item) << out.Rejection;
  EXPECT_EQ(out.Item->SourceWidth, 180);
  EXPECT_EQ(out.Item->SourceHeight, 320);
  EXPECT_EQ(out.Item->SourceRotation, -90);
  // 180 / 320, the aspect after the turn.
  EXPECT_EQ(out.Item->SourceAspect, "0.5625");
  // The white half is on the right of the thumbnail.
  const QImage& t = out.Item->Thumbnail;
  // Scaled to 99 rows the picture is about 56 columns wide, centred round column 65. Columns 60
  // and 70 therefore lie on either side of the middle, and a picture turned the wrong way would
  // fail one of the two checks.
  EXPECT_GT(t.pixelColor(70, 49).lightness(), 200);
  EXPECT_LT(t.pixelColor(60, 49).lightness(), 50);

  engine::TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(file));
  engine::VideoInfo v;
  ASSERT_TRUE(d.ReadVideoInfo(-1, &v));
  EXPECT_EQ(v.Width, 180);
  EXPECT_EQ(v.Height, 320);
  EXPECT_EQ(v.Rotation, -90);
  EXPECT_NEAR(v.DisplayAspect, 180.0 / 320.0, 1e-9);
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    engine::FrameBitmap bmp;
    // The decoder stays open for both pixel sizes. Without the seek the second pass would go on
    // from the frame after the first and no longer match the tool's picture.
    ASSERT_TRUE(d.SetBitmapBits(bits) && d.SeekTo(0) && d.DecodeFrame() && d.FrameToBitmap(&bmp));
    EXPECT_EQ(d.FrameWidth(), 180);
    EXPECT_EQ(d.FrameHeight(), 320);
    ASSERT_EQ(bmp.Width, 180);
    ASSERT_EQ(bmp.Height, 320);
    // Against the ffmpeg tool's own autorotated picture.
    std::string raw =
        testsupport::RunCommand("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt gray -");
    // Gray output has one byte per pixel, so a short or failed run shows up here before the loop
    // reads from it.
    ASSERT_EQ(raw.size(), size_t(180 * 320));
    const int bpp = bits / 8;
    // Counts pixels whose second byte is more than 40 away from the tool's gray value. One colour
    // byte can stand for brightness because the picture is a white half beside a dark one. Fewer
    // than 576 of the 57600 pixels, one in a hundred, may differ, which leaves room for the edge
    // between them.
    long differ = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 180; ++x)
        differ += std::abs(int(bmp.Pixels[size_t(y) * bmp.Stride + size_t(x) * bpp + 1]) -
                           int(static_cast<unsigned char>(raw[size_t(y) * 180 + x]))) > 40;
    EXPECT_LT(differ, 180 * 320 / 100);
  }
}

// The last packet's end as ffprobe lists the packets: seconds.
double LastPacketEnd(const std::string& file) {
  std::string out = testsupport::RunCommand(
      "ffprobe -v error -show_entries packet=pts_time,duration_time -of csv=p=0 '" + file + "'");
  double end = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The largest end is kept instead of the last line's, since packets of several streams are
    // interleaved and need not come in display order. A line without a readable time is skipped;
    // one without a duration counts as 0 long.
    double pts = 0, duration = 0;
    if (std::sscanf(line.c_str(), "%lf,%lf", &pts, &duration) >= 1) end = std::max(end, pts + duration);
  }
  return end;
}

// The frame size when the container has none (H.264 in MPEG-TS), and a
// duration that the data contradicts (an FLV whose onMetaData says 86 s).
TEST(Probe, SizeAndDurationFollowTheData) {
  testsupport::TempDir dir;
  const std::string flv = dir.file("lying.flv");
  std::filesystem::copy_file(Fixture("av.flv"), flv);
  {
    // The enclosing block closes the stream, so the changed bytes are on disk before ffprobe reads
    // the file.
    std::fstream f(flv, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // Looks for the name's two-byte length, the name and the zero byte that marks a number. The
    // explicit 11 is needed because the text contains zero bytes, and the literal is split because
    // the "d" would otherwise be read as part of the hex escape.
    const size_t at =
        bytes.find(std::string("\x00\x08"
                               "duration\x00",
                               11));
    ASSERT_NE(at, std::string::npos);
    const unsigned char lie[8] = {0x40, 0x55, 0x80, 0, 0, 0, 0, 0};  // 86.0, big-endian
    // The value starts right after the 11 matched bytes. Overwriting its 8 bytes in place leaves
    // the file's length and offsets as they were.
    f.seekp(std::streamoff(at + 11));
    f.write(reinterpret_cast<const char*>(lie), 8);
  }
  QJsonObject lying = FfprobeOf(flv);
  // Makes sure that ffprobe believes the changed value; otherwise the case would pass without
  // testing anything.
  ASSERT_NEAR(lying["format"].toObject()["duration"].toString().toDouble(), 86, 0.5)
      << "the patch did not take";

  for (const std::string& file : {Fixture("av.ts"), flv}) {
    SCOPED_TRACE(file);
    ProbeOutcome out = ProbeFile(file);
    ASSERT_TRUE(out.Item) << out.Rejection;
    QJsonObject probe = FfprobeOf(file), video;
    for (const QJsonValue& v : probe["streams"].toArray())
      if (v.toObject()["codec_type"].toString() == "video") video = v.toObject();
    EXPECT_EQ(out.Item->SourceWidth, video["width"].toInt());
    EXPECT_EQ(out.Item->SourceHeight, video["height"].toInt());
    // Two zeros would satisfy the comparisons above, so a real size is demanded as well.
    EXPECT_GT(out.Item->SourceWidth, 0);
    const double start = probe["format"].toObject()["start_time"].toString().toDouble();
    // The start time is subtracted because a stream's time stamps need not begin at zero.
    EXPECT_NEAR(double(out.Item->Duration) / 1e6, LastPacketEnd(file) - start, 0.1);
  }
}
