// Conversions with typical option strings, checked with ffprobe.
#include <gtest/gtest.h>

#include <filesystem>

#include "encoder_test_support.h"

namespace {
using enctest::Convert;
using enctest::Probe;

// One row of the conversion table: the first fields feed Convert, the rest are what Probe must
// report for the written file.
struct Case {
  const char* name;
  const char* input;
  const char* in_opts;
  const char* out_file;
  const char* out_opts;
  const char* format;  // substring of ffprobe's format_name
  const char* vcodec;  // "" = no video stream
  const char* acodec;  // "" = no audio stream
  // Compared only when a video codec is expected, and a zero skips that side's check.
  int width, height;
  double duration;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing row then prints its name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConvertTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertTest, WritesTheAskedContainerCodecsSizeAndDuration) {
  const Case& c = GetParam();
  // Each case has a directory object of its own, because several rows write the same file name:
  // out.mpg serves three of them.
  testsupport::TempDir dir;
  const std::string out = dir.file(c.out_file);
  auto end = Convert(testsupport::Fixture(c.input), c.in_opts, out, c.out_opts);
  // Stops the case here, with the encoder's own message, since probing an unfinished file would
  // only add misleading failures.
  ASSERT_TRUE(end.finished) << end.error;
  EXPECT_FALSE(end.failed);
  EXPECT_TRUE(enctest::PartFiles(dir.path()).empty());
  auto p = Probe(out);
  ASSERT_TRUE(p.ok);
  // ffprobe may list several names for one demuxer, such as "mov,mp4,m4a,3gp,3g2,mj2", so the
  // expected name is searched for rather than compared.
  EXPECT_NE(p.format.find(c.format), std::string::npos) << p.format;
  const auto* v = p.First("video");
  const auto* a = p.First("audio");
  // An empty string starts with its terminating zero, so "" takes the else branch, where a video
  // stream must be absent. The ASSERT leaves the test before a null v could be dereferenced.
  if (*c.vcodec) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, c.vcodec);
    if (c.width) {
      EXPECT_EQ(v->width, c.width);
    }
    if (c.height) {
      EXPECT_EQ(v->height, c.height);
    }
  } else {
    EXPECT_EQ(v, nullptr);
  }
  // The same rule for audio: the video_only row expects "" and fails if an audio stream turns up.
  if (*c.acodec) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, c.acodec);
  } else {
    EXPECT_EQ(a, nullptr);
  }
  // Codec frames rarely end exactly on the asked time, so an expected 2.0 accepts 1.8 to 2.2
  // seconds.
  EXPECT_NEAR(p.duration, c.duration, 0.2);
}

// A row that names no codec checks the default choice: flv gives only bit rates and expects flv1
// with mp3. Sizes follow the scale filter, the -target preset (svcd: 480x576) or else the source.
// In trimmed, -ss 0.5 skips half a second and -t 1 keeps one, hence 1.0.
const Case kCases[] = {
    {"mp4_h264_aac", "av.avi", "", "out.mp4",
     " -b:v 400k -b:a 128k -vol 200 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264 "
     "-aspect "
     "1.33333333333333 -t 2 -sn -vf \"scale=160:120\"",
     "mp4", "h264", "aac", 160, 120, 2.0},
    {"avi_mpeg4_mp3", "av.mp4", "", "out.avi",
     " -b:v 300k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a libmp3lame -c:v mpeg4 -sn", "avi", "mpeg4",
     "mp3", 320, 240, 2.0},
    {"divx_tag", "av.mp4", "", "out.avi",
     " -b:v 300k -c:a libmp3lame -c:v mpeg4 -tag:v DIVX -vstrict unofficial", "avi", "mpeg4", "mp3", 320, 240,
     2.0},
    {"wmv", "av.mp4", "", "out.wmv", " -b:v 300k -b:a 64k -vol 200 -ar 44100 -c:a wmav2 -c:v wmv2 -t 2 -sn",
     "asf", "wmv2", "wmav2", 320, 240, 2.0},
    {"flv", "av.mp4", "", "out.flv", " -b:v 300k -b:a 64k -ar 44100 -r 25 -sn -vf \"scale=320:240\"", "flv",
     "flv1", "mp3", 320, 240, 2.0},
    {"mpeg1_vcd", "av.mp4", "", "out.mpg", " -b:a 128k -target pal-vcd -sn -vf \"scale=352:288\"", "mpeg",
     "mpeg1video", "mp2", 352, 288, 2.0},
    {"mpeg2_dvd", "av.mp4", "", "out.mpg", " -b:a 192k -target ntsc-dvd -c:a ac3 -sn -vf \"scale=720:480\"",
     "mpeg", "mpeg2video", "ac3", 720, 480, 2.0},
    {"svcd", "av.mp4", "", "out.mpg", " -target pal-svcd -sn", "mpeg", "mpeg2video", "mp2", 480, 576, 2.0},
    {"audio_mp3", "av.mp4", "", "out.mp3",
     " -b:a 128k -vol 200 -ac 2 -ar 44100 -c:a libmp3lame -vn  -t 2 -sn", "mp3", "", "mp3", 0, 0, 2.0},
    {"audio_aac", "audio.mp3", " -vn", "out.m4a", " -b:a 96k -c:a aac -astrict experimental -vn ", "mp4", "",
     "aac", 0, 0, 2.0},
    {"audio_wav", "audio.mp3", "", "out.wav", " -ar 22050 -ac 1 -vn ", "wav", "", "pcm_s16le", 0, 0, 2.0},
    {"audio_flac", "audio.wav", "", "out.flac", " -vn ", "flac", "", "flac", 0, 0, 2.0},
    {"audio_ogg", "audio.mp3", "", "out.ogg", " -b:a 96k -c:a libvorbis -vn ", "ogg", "", "vorbis", 0, 0,
     2.0},
    {"copy_mkv", "wide.mkv", "", "out.mkv", " -c:a copy -c:v copy -t 2 -sn", "matroska", "h264", "aac", 320,
     180, 2.0},
    {"copy_to_mp4", "av.mp4", "", "copy.mp4", " -c:v copy -c:a copy", "mp4", "h264", "aac", 320, 240, 2.0},
    {"trimmed", "av.mp4", " -ss 0.5", "trim.mp4", " -c:v libx264 -c:a aac -t 1", "mp4", "h264", "aac", 320,
     240, 1.0},
    {"video_only", "video_only.mp4", "", "vo.mp4", " -b:v 200k -c:v libx264", "mp4", "h264", "", 160, 120,
     2.0},
    {"map_second_audio", "two_audio.mkv", "", "a2.mp4", " -map 0:v -map 0:2 -c:v libx264 -c:a aac -sn", "mp4",
     "h264", "aac", 320, 240, 2.0},
    // 4:2:0 encoders refuse odd sizes: an odd side grows by one.
    {"odd_size_x264", "av.mp4", "", "odd.mp4", " -c:v libx264 -c:a aac -vf \"scale=161:121\"", "mp4", "h264",
     "aac", 162, 122, 2.0},
    {"odd_size_xvid", "av.mp4", "", "odd.avi", " -c:v libxvid -c:a libmp3lame -vf \"scale=719:405\"", "avi",
     "mpeg4", "mp3", 720, 406, 2.0},
    {"webm", "av.mp4", "", "out.webm", " -f webm -b:v 300k -c:v libvpx -c:a libvorbis -t 1", "webm", "vp8",
     "vorbis", 320, 240, 1.0},
};

// The row's name becomes the last part of the test's name, so names must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Typical, ConvertTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
