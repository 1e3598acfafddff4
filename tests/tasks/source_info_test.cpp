/*
 * Checks how the details shown for a source file are put together from the decoder's information
 * text and the per-stream structs. The first tests feed hand-written text to the small parsers,
 * the next pass it with made-up structs through SourceInfoOf, and the last run ReadSourceInfo on
 * fixture files, partly against ffprobe. The text tests share kInfo, whose stream numbers must
 * agree with the indexes set in the Video and Audio helpers. An unknown value is expected as an
 * empty string.
 */
#include "tasks/source_info.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <filesystem>
#include <regex>

#include "support/fixtures.h"

using namespace tasks;
using testsupport::Fixture;

namespace {

// An information text in the decoder's layout, with the pieces the dialog
// reads and the traps around them.
const std::string kInfo =
    "Input #0, matroska,webm:\n"
    "  Duration: 00:01:02.500, start: 0.000000, bitrate: 7021 kb/s\n"
    "  File Size: 53.20 MB\n"
    "  File Name: /media/clips, old/a, b.mkv\n"
    "  Metadata:\n"
    "    title           : Video: not a stream, Audio: nor this\n"
    "  Stream #0: Video: mpeg4, yuv420p, 640x480 [SAR 1:1 DAR 4:3], 25 fps (default)\n"
    "  Stream #1(eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 384 kb/s\n"
    "  Stream #2(fre): Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s (default)\n";

engine::VideoInfo Video(int64_t bitrate) {
  engine::VideoInfo v;
  v.StreamIndex = 0;
  v.CodecName = "mpeg4";
  v.BitRate = bitrate;
  v.FrameRateNum = 25;
  v.FrameRateDen = 1;
  v.Width = 640;
  v.Height = 480;
  return v;
}

// Index 2 is the second audio line of kInfo, the one marked default. A lookup that just took the
// first audio line would give ac3, so the aac checks catch it.
engine::AudioInfo Audio(int64_t bitrate, int sample_rate, int channels) {
  engine::AudioInfo a;
  a.StreamIndex = 2;
  a.CodecName = "aac";
  a.BitRate = bitrate;
  a.SampleRate = sample_rate;
  a.Channels = channels;
  return a;
}

QJsonObject FfprobeOf(const std::string& path) {
  int status = 0;
  std::string json =
      testsupport::RunCommand("ffprobe -v quiet -of json -show_format -show_streams '" + path + "'", &status);
  // EXPECT and not ASSERT, since the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(status, 0) << path;
  return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// Gives an empty object when no stream has the type; the fixture test relies on isEmpty() to tell
// that a file has no video or no audio.
QJsonObject FirstStream(const QJsonObject& probe, const QString& type) {
  for (const auto& s : probe["streams"].toArray())
    if (s.toObject()["codec_type"].toString() == type) return s.toObject();
  return {};
}

}  // namespace

TEST(SourceInfoText, ValueStopsAtCommaLineEndAndLimit) {
  // A comma ends this value, as ", start: 0.000000" follows on the same line. The bit rate and the
  // file size below end at the line break.
  EXPECT_EQ(InfoValue(kInfo, "Duration: "), "00:01:02.500");
  EXPECT_EQ(InfoValue(kInfo, "bitrate: "), "7021 kb/s");
  EXPECT_EQ(InfoValue(kInfo, "File Size: "), "53.20 MB");
  EXPECT_EQ(InfoValue(kInfo, "Nothing: "), "");
  // Only 51 characters past the key are looked at.
  std::string long_value = "Key: " + std::string(80, 'x') + "\n";
  EXPECT_EQ(InfoValue(long_value, "Key: "), std::string(51, 'x'));
  EXPECT_EQ(InfoValue("Key: ", "Key: "), "");
}

TEST(SourceInfoText, CodecComesFromTheDefaultStreamsLine) {
  EXPECT_EQ(StreamCodecName(kInfo, "Video", 0), "mpeg4");
  // The line says "aac (LC)", but the part in brackets does not belong to the name.
  EXPECT_EQ(StreamCodecName(kInfo, "Audio", 2), "aac");
  EXPECT_EQ(StreamCodecName(kInfo, "Audio", 1), "ac3");
  // Unknown or wrong-kind index: the first stream line of the kind, never
  // the title tag that mentions the kind.
  EXPECT_EQ(StreamCodecName(kInfo, "Audio", -1), "ac3");
  EXPECT_EQ(StreamCodecName(kInfo, "Audio", 0), "ac3");
  EXPECT_EQ(StreamCodecName(kInfo, "Subtitle", -1), "");
  // Stream numbers above 9 are read whole.
  std::string many = "  Stream #1: Audio: mp2, 44100 Hz\n  Stream #12: Audio: opus, 48000 Hz (default)\n";
  EXPECT_EQ(StreamCodecName(many, "Audio", 12), "opus");
}

// The quotient is rounded to two decimals, then trailing zeros and a leading zero are dropped:
// 24000/1001 is about 23.976 and shows as 23.98, 299999/10000 is 29.9999 and shows as 30, and 1/2
// shows as .5. A zero denominator gives an empty text.
TEST(SourceInfoText, FrameRateFormat) {
  const struct {
    int num, den;
    const char* text;
  } cases[] = {{25, 1, "25 fps"}, {30000, 1001, "29.97 fps"}, {24000, 1001, "23.98 fps"},
               {1, 2, ".5 fps"},  {50, 2, "25 fps"},          {0, 0, ""},
               {25, 0, ""},       {2997, 100, "29.97 fps"},   {299999, 10000, "30 fps"}};
  for (const auto& c : cases) EXPECT_EQ(FrameRateText(c.num, c.den), c.text) << c.num << "/" << c.den;
}

TEST(SourceInfoText, CreatedTimeIsLocalWithSecondsOnce) {
  // Built without a time zone, so Qt takes it as local time and the expected text does not depend
  // on the machine's zone.
  QDateTime local(QDate(2024, 5, 1), QTime(13, 7, 42));
  EXPECT_EQ(CreatedText(local), "2024-05-01,13:07:42");
  // A UTC time is shown in local time.
  EXPECT_EQ(CreatedText(local.toUTC()), "2024-05-01,13:07:42");
  EXPECT_EQ(CreatedText(QDateTime()), "");
}

TEST(SourceInfoFieldsOf, FillsEveryBoxFromTextAndStreams) {
  engine::VideoInfo v = Video(400000);
  engine::AudioInfo a = Audio(128000, 44100, 2);
  SourceInfoFields f = SourceInfoOf(kInfo, &v, &a);
  // The path keeps its commas.
  EXPECT_EQ(f.Name, "a, b.mkv");
  // The path is split at its last slash, which goes to neither part. InfoValue's rule of stopping
  // at a comma would cut this path after "/media/clips".
  EXPECT_EQ(f.Location, "/media/clips, old");
  EXPECT_EQ(f.Duration, "00:01:02.500");
  EXPECT_EQ(f.BitRate, "400 kbps");
  EXPECT_EQ(f.FileSize, "53.20 MB");
  EXPECT_EQ(f.VideoEncoder, "mpeg4");
  EXPECT_EQ(f.Resolution, "640 X 480 pixels");
  EXPECT_EQ(f.FrameRate, "25 fps");
  EXPECT_EQ(f.AudioEncoder, "aac");
  EXPECT_EQ(f.AudioBitRate, "128 kbps");
  EXPECT_EQ(f.SampleRate, "44100 Hz");
  EXPECT_EQ(f.Channels, "2");
}

// The unit tells where the rate came from: "kbps" is made from the stream's value, "kb/s" is taken
// from the text. The stream's rate is used only strictly between 1000 and 5000000, and the
// division by 1000 drops the remainder, so 1001 shows as 1 and 4999999 as 4999.
TEST(SourceInfoFieldsOf, VideoRateReplacesOverallRateOnlyWhenPlausible) {
  const struct {
    int64_t video;
    const char* text;
  } cases[] = {{400000, "400 kbps"},   {1001, "1 kbps"},       {1000, "7021 kb/s"}, {4999999, "4999 kbps"},
               {5000000, "7021 kb/s"}, {6000000, "7021 kb/s"}, {-1, "7021 kb/s"}};
  for (const auto& c : cases) {
    engine::VideoInfo v = Video(c.video);
    EXPECT_EQ(SourceInfoOf(kInfo, &v, nullptr).BitRate, c.text) << c.video;
  }
}

TEST(SourceInfoFieldsOf, UnknownAudioValuesLeaveTheirBoxesEmpty) {
  engine::AudioInfo a = Audio(-1, -1, -1);
  SourceInfoFields f = SourceInfoOf(kInfo, nullptr, &a);
  EXPECT_EQ(f.AudioEncoder, "aac");
  EXPECT_EQ(f.AudioBitRate, "");
  EXPECT_EQ(f.SampleRate, "");
  EXPECT_EQ(f.Channels, "");
  a = Audio(127999, 22050, 1);
  f = SourceInfoOf(kInfo, nullptr, &a);
  // Unlike the video rate, the audio rate keeps its fraction: 127999 / 1000 stays 127.999, while
  // 128000 gives a plain 128.
  EXPECT_EQ(f.AudioBitRate, "127.999 kbps");
  EXPECT_EQ(f.SampleRate, "22050 Hz");
  EXPECT_EQ(f.Channels, "1");
}

TEST(SourceInfoFieldsOf, MissingPiecesLeaveBoxesEmpty) {
  SourceInfoFields f = SourceInfoOf("Input #0, mp3:\n", nullptr, nullptr);
  for (const std::string* s :
       {&f.Name, &f.Location, &f.Duration, &f.BitRate, &f.FileSize, &f.VideoEncoder, &f.Resolution,
        &f.FrameRate, &f.AudioEncoder, &f.AudioBitRate, &f.SampleRate, &f.Channels})
    EXPECT_EQ(*s, "");
  EXPECT_EQ(SourceInfoOf("", nullptr, nullptr).Name, "");
  // A video stream of unknown size and rate.
  engine::VideoInfo v = Video(-1);
  v.Width = v.Height = 0;
  v.FrameRateNum = v.FrameRateDen = 0;
  f = SourceInfoOf(kInfo, &v, nullptr);
  EXPECT_EQ(f.Resolution, "");
  EXPECT_EQ(f.FrameRate, "");
}

// Each fixture read through the decoder, checked against ffprobe.
TEST(ReadSourceInfoFiles, FixturesAgainstFfprobe) {
  const char* files[] = {"av.mp4", "two_audio.mkv", "audio.mp3", "subs.mkv", "video_only.mp4", "av.avi"};
  const std::regex duration(R"(\d\d:\d\d:\d\d\.\d\d\d)");
  const std::regex created(R"(\d{4}-\d\d-\d\d,\d\d:\d\d:\d\d)");
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::string path = Fixture(name);
    const QJsonObject probe = FfprobeOf(path);
    const QJsonObject vs = FirstStream(probe, "video"), as = FirstStream(probe, "audio");
    engine::TFFDecoder decoder;
    SourceInfoFields f;
    ASSERT_TRUE(ReadSourceInfo(decoder, path, &f));
    // ReadSourceInfo opens the decoder itself and must have closed it again when it returns.
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(f.Name, name);
    EXPECT_EQ(f.Location, testsupport::FixturesDir().string());
    EXPECT_TRUE(std::regex_match(f.Duration, duration)) << f.Duration;
    // The time depends on when the fixture was written to this machine, so only its shape can be
    // checked.
    EXPECT_TRUE(std::regex_match(f.Created, created)) << f.Created;
    EXPECT_NE(f.FileSize.find(" KB"), std::string::npos) << f.FileSize;
    // ffprobe writes bit rates as JSON strings, hence toString() before the conversion. A missing
    // rate becomes 0 and so takes the else branch, where the overall rate of the file is expected.
    int64_t vrate = vs["bit_rate"].toString().toLongLong();
    if (vrate > 1000 && vrate < 5000000)
      EXPECT_EQ(f.BitRate, std::to_string(vrate / 1000) + " kbps");
    else
      EXPECT_EQ(
          f.BitRate,
          std::to_string(probe["format"].toObject()["bit_rate"].toString().toLongLong() / 1000) + " kb/s");
    if (vs.isEmpty()) {
      EXPECT_EQ(f.VideoEncoder, "");
      EXPECT_EQ(f.Resolution, "");
      EXPECT_EQ(f.FrameRate, "");
    } else {
      EXPECT_EQ(f.VideoEncoder, vs["codec_name"].toString().toStdString());
      EXPECT_EQ(f.Resolution, std::to_string(vs["width"].toInt()) + " X " +
                                  std::to_string(vs["height"].toInt()) + " pixels");
      EXPECT_EQ(f.FrameRate, "25 fps");
    }
    if (as.isEmpty()) {
      for (const std::string* s : {&f.AudioEncoder, &f.AudioBitRate, &f.SampleRate, &f.Channels})
        EXPECT_EQ(*s, "");
    } else {
      EXPECT_EQ(f.AudioEncoder, as["codec_name"].toString().toStdString());
      EXPECT_EQ(f.SampleRate, as["sample_rate"].toString().toStdString() + " Hz");
      EXPECT_EQ(f.Channels, std::to_string(as["channels"].toInt()));
    }
  }
}

TEST(ReadSourceInfoFiles, AudioBitRateShownOrLeftEmpty) {
  engine::TFFDecoder decoder;
  SourceInfoFields f;
  ASSERT_TRUE(ReadSourceInfo(decoder, Fixture("audio.mp3"), &f));
  EXPECT_EQ(f.AudioBitRate, "192 kbps");
  EXPECT_EQ(f.AudioEncoder, "mp3");
  // Matroska keeps no per-stream bit rate: the audio box stays empty and
  // the file's overall rate is shown.
  ASSERT_TRUE(ReadSourceInfo(decoder, Fixture("two_audio.mkv"), &f));
  EXPECT_EQ(f.AudioBitRate, "");
  EXPECT_EQ(f.SampleRate, "44100 Hz");
  EXPECT_NE(f.BitRate.find(" kb/s"), std::string::npos);
}

TEST(ReadSourceInfoFiles, PathWithCommaAndUnopenableFiles) {
  testsupport::TempDir dir;
  std::string odd = dir.file("take 1, final.mp4");
  std::filesystem::copy_file(Fixture("av.mp4"), odd);
  engine::TFFDecoder decoder;
  SourceInfoFields f;
  ASSERT_TRUE(ReadSourceInfo(decoder, odd, &f));
  EXPECT_EQ(f.Name, "take 1, final.mp4");
  EXPECT_EQ(f.Location, dir.path().string());

  // The last two paths are a file that does not exist and a folder. Each failure must leave the
  // caller's fields alone, which the "kept" mark shows, and must not leave the shared decoder open
  // for the next path.
  for (const std::string& bad :
       {Fixture("random.avi"), Fixture("empty.mp4"), dir.file("missing.mp4"), dir.path().string()}) {
    SCOPED_TRACE(bad);
    SourceInfoFields untouched;
    untouched.Name = "kept";
    EXPECT_FALSE(ReadSourceInfo(decoder, bad, &untouched));
    EXPECT_EQ(untouched.Name, "kept");
    EXPECT_FALSE(decoder.IsOpen());
  }
}
