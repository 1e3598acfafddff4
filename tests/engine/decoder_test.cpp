/*
 * Runs the decoder on prepared media files and checks stream details, failed opens, frame order,
 * seeks and bitmap layout. Times are in microseconds, so one picture at 25 per second lasts 40000.
 * Each test opens a file first, then decodes a picture before it reads a position or converts to a
 * bitmap. Several tests reuse one decoder across files, seeks or failures, so state left over from
 * an earlier step would show up as a wrong result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/ff_decoder.h"
#include "support/fixtures.h"

using engine::TFFDecoder;
using testsupport::Fixture;

namespace {

TEST(DecoderOpen, ReportsFileAndDefaultStreams) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("av.mp4"))) << d.LastErrorText();
  EXPECT_EQ(d.StreamCount(), 2);
  EXPECT_EQ(d.VideoStreamCount(), 1);
  EXPECT_EQ(d.AudioStreamCount(), 1);
  EXPECT_TRUE(d.StreamIsAudio(1));
  EXPECT_FALSE(d.StreamIsAudio(0));
  // The file has only streams 0 and 1, so an index out of range must answer false.
  EXPECT_FALSE(d.StreamIsSubtitle(7));

  engine::FileInfo f;
  ASSERT_TRUE(d.ReadFileInfo(&f));
  // The tolerance is a tenth of a second, because audio comes in fixed-size blocks and need not
  // end exactly with the last picture.
  EXPECT_NEAR(double(f.Duration), 2e6, 1e5);
  EXPECT_EQ(f.FileSize, int64_t(std::filesystem::file_size(Fixture("av.mp4"))));

  engine::VideoInfo v;
  ASSERT_TRUE(d.ReadVideoInfo(-1, &v));
  EXPECT_EQ(v.CodecName, "h264");
  EXPECT_EQ(v.Width, 320);
  EXPECT_EQ(v.Height, 240);
  // Integer division accepts any equal fraction, such as 25/1 or 50/2.
  EXPECT_EQ(v.FrameRateNum / v.FrameRateDen, 25);
  EXPECT_NEAR(v.DisplayAspect, 4.0 / 3.0, 1e-9);
  EXPECT_GT(v.BitRate, 100000);

  engine::AudioInfo a;
  ASSERT_TRUE(d.ReadAudioInfo(-1, &a));
  EXPECT_EQ(a.CodecName, "aac");
  EXPECT_EQ(a.SampleRate, 44100);
  EXPECT_EQ(a.Channels, 2);

  const std::string& t = d.MediaInfoText();
  EXPECT_NE(t.find("Duration: 00:00:02.0"), std::string::npos) << t;
  EXPECT_NE(t.find("File Size: "), std::string::npos);
  EXPECT_NE(t.find(" kb/s"), std::string::npos);
  EXPECT_NE(t.find("File Name: " + Fixture("av.mp4") + "\n"), std::string::npos);
  EXPECT_NE(t.find("  Stream #0: Video: h264"), std::string::npos) << t;
  EXPECT_NE(t.find("  Stream #1: Audio: aac (LC), 44100 Hz, stereo"), std::string::npos) << t;
}

TEST(DecoderOpen, StreamLinesCarryLanguageTitleAndDefault) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("two_audio.mkv")));
  const std::string& t = d.MediaInfoText();
  EXPECT_NE(t.find("  Stream #1(eng): Audio: aac"), std::string::npos) << t;
  EXPECT_NE(t.find("title           : Commentary"), std::string::npos) << t;
  size_t fre = t.find("  Stream #2(fre): Audio: aac");
  ASSERT_NE(fre, std::string::npos) << t;
  // The search stops at the end of this stream's line, so a "(default)" on another stream's line
  // cannot satisfy the check.
  EXPECT_NE(t.substr(fre, t.find('\n', fre) - fre).find(" (default)"), std::string::npos);
}

TEST(DecoderOpen, StillPicturesLastOneFrameAndUnknownDurationsReadNA) {
  struct Case {
    const char* file;
    const char* duration;
  } cases[] = {{"still.png", "Duration: 00:00:00.040"},
               {"still.jpg", "Duration: 00:00:00.040"},
               {"unknown.h264", "Duration: N/A"}};
  for (const Case& c : cases) {
    TFFDecoder d;
    ASSERT_TRUE(d.OpenMedia(Fixture(c.file))) << c.file << ": " << d.LastErrorText();
    EXPECT_NE(d.MediaInfoText().find(c.duration), std::string::npos) << c.file << "\n" << d.MediaInfoText();
  }
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("unknown.h264")));
  engine::FileInfo f;
  d.ReadFileInfo(&f);
  // An unknown duration is reported as -1, and pictures must still decode.
  EXPECT_EQ(f.Duration, -1);
  EXPECT_TRUE(d.DecodeFrame());
}

TEST(DecoderOpen, BadInputsFailCleanly) {
  testsupport::TempDir dir;
  std::string fifo = dir.file("pipe.mp4");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
  // The decoder has to refuse it without waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string unreadable = dir.file("locked.mp4");
  std::filesystem::copy_file(Fixture("av.mp4"), unreadable);
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const std::string inputs[] = {dir.path().string(),
                                Fixture("empty.mp4"),
                                Fixture("random.avi"),
                                Fixture("truncated.mp4"),
                                dir.file("missing.mp4"),
                                fifo,
                                ""};
  // One decoder goes through every failure, so each round also checks that nothing of the previous
  // input is left behind.
  TFFDecoder d;
  for (const std::string& in : inputs) {
    EXPECT_FALSE(d.OpenMedia(in)) << in;
    EXPECT_FALSE(d.LastErrorText().empty()) << in;
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(d.MediaInfoText().empty());
    EXPECT_FALSE(d.DecodeFrame());
    engine::FrameBitmap b;
    EXPECT_FALSE(d.FrameToBitmap(&b));
  }
  // Root reads every file, so the permission case only counts for others.
  if (geteuid() != 0) {
    EXPECT_FALSE(d.OpenMedia(unreadable));
  }
  // The file itself is good, so this fails only if the unknown format name is honoured rather than
  // ignored.
  EXPECT_FALSE(d.OpenMedia(Fixture("av.mp4"), "no_such_format"));
  // After all of that the same decoder still works.
  EXPECT_TRUE(d.OpenMedia(Fixture("av.mp4")));
  EXPECT_TRUE(d.DecodeFrame());
}

TEST(DecoderOpen, ForcedFormatIsRemembered) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("unknown.h264"), "h264"));
  EXPECT_EQ(d.ForcedFormatName(), "h264");
  // Opening without a format must clear the name kept from the previous open.
  ASSERT_TRUE(d.OpenMedia(Fixture("av.mp4")));
  EXPECT_EQ(d.ForcedFormatName(), "");
}

TEST(DecoderFrames, AudioOnlyHasNoPicture) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("audio.mp3")));
  EXPECT_EQ(d.VideoStreamCount(), 0);
  EXPECT_FALSE(d.DecodeFrame());
  engine::VideoInfo v;
  EXPECT_FALSE(d.ReadVideoInfo(-1, &v));
  EXPECT_TRUE(d.SeekTo(500000));
}

TEST(DecoderFrames, SeekLandsAtOrAfterTarget) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("av.mp4")));
  ASSERT_TRUE(d.DecodeFrame());
  EXPECT_EQ(d.FramePosition(), 0);
  // The targets jump forward, back, close to the end and back to the start. 1960000 is the last of
  // the 50 pictures: 49 * 40000.
  for (int64_t target : {1000000, 40000, 1960000, 0}) {
    ASSERT_TRUE(d.SeekTo(target)) << d.LastErrorText();
    ASSERT_TRUE(d.DecodeFrame()) << target;
    EXPECT_GE(d.FramePosition(), target);
    // At most one picture's length past the target: for 1000000, the position may be 1000000 to
    // 1040000.
    EXPECT_LT(d.FramePosition(), target + 40000 + 1);
  }
}

TEST(DecoderFrames, EndOfStreamAndRestartBySeek) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("av.mp4")));
  int frames = 0;
  while (d.DecodeFrame()) ++frames;
  // 2 s at 25 pictures per second, including any the decoder still holds when the file runs out.
  EXPECT_EQ(frames, 50);
  EXPECT_TRUE(d.Eof());
  EXPECT_FALSE(d.DecodeFrame());
  ASSERT_TRUE(d.SeekTo(0));
  EXPECT_FALSE(d.Eof());
  ASSERT_TRUE(d.DecodeFrame());
  EXPECT_EQ(d.FramePosition(), 0);
}

TEST(DecoderFrames, BitmapRowsArePaddedTopDownBgr) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("halves.mkv")));
  ASSERT_TRUE(d.DecodeFrame());
  EXPECT_EQ(d.FrameWidth(), 322);
  EXPECT_EQ(d.FrameHeight(), 240);
  // An unsupported depth is refused and leaves the setting alone: the next conversion still gives
  // 24 bits.
  EXPECT_FALSE(d.SetBitmapBits(16));

  engine::FrameBitmap b;
  ASSERT_TRUE(d.FrameToBitmap(&b)) << d.LastErrorText();
  EXPECT_EQ(b.Bits, 24);
  EXPECT_EQ(b.Stride, 968);  // 322 * 3 = 966, padded to 4 bytes
  ASSERT_EQ(b.Pixels.size(), size_t(968 * 240));
  EXPECT_GT(b.Pixels[0], 240);                     // top row: white
  EXPECT_GT(b.Pixels[3 * 321 + 2], 240);           // last pixel of it
  EXPECT_LT(b.Pixels[size_t(239) * 968 + 5], 16);  // bottom row: black
  EXPECT_EQ(b.Pixels[966], 0);                     // padding

  ASSERT_TRUE(d.SetBitmapBits(32));
  ASSERT_TRUE(d.FrameToBitmap(&b));
  // 1288 is already a multiple of 4, so 32-bit rows need no padding.
  EXPECT_EQ(b.Stride, 322 * 4);
  EXPECT_GT(b.Pixels[0], 240);
  EXPECT_LT(b.Pixels[size_t(239) * b.Stride + 4], 16);
}

// Key-frame times of the video stream as ffprobe lists its packets,
// microseconds from the file's start.
std::vector<int64_t> KeyFrameTimes(const std::string& file) {
  // The exit status is not looked at here. A failed run that lists nothing gives an empty list,
  // which the caller's size check catches.
  std::string out = testsupport::RunCommand(
      "ffprobe -v error -select_streams v -show_entries packet=pts_time,flags -of csv=p=0 '" + file + "'");
  std::vector<int64_t> keys;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    double t = 0;
    char flags[8] = {};
    // Packets without a readable time, such as "N/A", are skipped. The width of 7 leaves room for
    // the terminator in flags.
    if (std::sscanf(line.c_str(), "%lf,%7s", &t, flags) == 2 && flags[0] == 'K')
      keys.push_back(std::llround(t * 1e6));
  }
  // The caller keeps the last key frame not after its target, which is the nearest one only if the
  // times ascend.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A still near a position is the key frame at or before it, decoded alone
// by one thread; decoding goes on after it, and a seek forgets it.
TEST(DecoderFrames, KeyFrameAtOrBeforeTheTarget) {
  testsupport::TempDir dir;
  const std::string mp4 = dir.file("gop.mp4"), ts = dir.file("gop.ts");
  int status = 0;
  // A key frame every 10 pictures, with scene cuts off, puts them 400000 apart: 0, 400000 and so
  // on up to 2800000, eight in all. The B-frames make the stored order differ from the shown
  // order.
  testsupport::RunCommand(
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
      "-c:v libx264 -preset veryfast -bf 2 -g 10 -keyint_min 10 -sc_threshold 0 -pix_fmt yuv420p '" +
          mp4 + "' && ffmpeg -hide_banner -loglevel error -y -i '" + mp4 + "' -c copy '" + ts + "'",
      &status);
  ASSERT_EQ(status, 0);
  for (const std::string& file : {mp4, ts}) {
    SCOPED_TRACE(file);
    const std::vector<int64_t> keys = KeyFrameTimes(file);
    ASSERT_GE(keys.size(), 7u);
    TFFDecoder d;
    d.SetDecoderThreads(1);
    ASSERT_TRUE(d.OpenMedia(file));
    engine::FileInfo info;
    ASSERT_TRUE(d.ReadFileInfo(&info));
    // ffprobe gives the container's own times, while FramePosition counts from the file's start,
    // so the start is subtracted before comparing.
    const int64_t start = info.StartTime;
    for (int64_t target : {int64_t(0), int64_t(100000), int64_t(500000), int64_t(1100000), int64_t(2960000),
                           int64_t(100000)}) {
      SCOPED_TRACE(target);
      ASSERT_TRUE(d.DecodeKeyFrame(target)) << d.LastErrorText();
      // Target 500000 gives 400000 and 1100000 gives 800000. The first key frame stands in when
      // none lies at or before the target.
      int64_t expected = keys.front();
      for (int64_t k : keys)
        if (k - start <= target) expected = k;
      EXPECT_NEAR(double(d.FramePosition()), double(expected - start), 1000);
    }
    // On from the key frame: the next pictures in order.
    ASSERT_TRUE(d.DecodeKeyFrame(1100000));
    // The key frame is at 800000, so the next pictures are 840000 and 880000, not the one at
    // 1100000.
    const int64_t key = d.FramePosition();
    ASSERT_TRUE(d.DecodeFrame()) << d.LastErrorText();
    EXPECT_NEAR(double(d.FramePosition()), double(key + 40000), 1000);
    ASSERT_TRUE(d.DecodeFrame());
    EXPECT_NEAR(double(d.FramePosition()), double(key + 80000), 1000);
    ASSERT_TRUE(d.SeekTo(2000000) && d.DecodeFrame());
    EXPECT_NEAR(double(d.FramePosition()), 2000000, 1000);
  }
}

// The scaled conversion fits the box with the proportions kept, turned
// upright, and shows what the full-size picture shows.
TEST(DecoderFrames, BitmapsShrinkToFitUpright) {
  TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(Fixture("halves.mkv")) && d.DecodeKeyFrame(0));
  engine::FrameBitmap full, small;
  // The width is the tighter limit: 130 / 322 is less than 99 / 240. The height of 96.9 is rounded
  // down.
  ASSERT_TRUE(d.FrameToBitmap(&full) && d.FrameToBitmap(&small, 130, 99)) << d.LastErrorText();
  EXPECT_EQ(small.Width, 130);
  EXPECT_EQ(small.Height, 96);  // 130 * 240 / 322
  EXPECT_EQ(small.Stride, 392);
  ASSERT_EQ(small.Pixels.size(), size_t(392 * 96));
  EXPECT_GT(small.Pixels[size_t(10) * 392 + 3 * 60], 240);  // white top half
  EXPECT_LT(small.Pixels[size_t(85) * 392 + 3 * 60], 16);   // black bottom half
  engine::FrameBitmap same;
  ASSERT_TRUE(d.FrameToBitmap(&same, 400, 400));  // never enlarged
  EXPECT_EQ(same.Width, 322);
  EXPECT_EQ(same.Pixels, full.Pixels);

  ASSERT_TRUE(d.OpenMedia(Fixture("rotated.mp4")) && d.DecodeKeyFrame(0));
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    ASSERT_TRUE(d.SetBitmapBits(bits) && d.FrameToBitmap(&small, 130, 99));
    // Here the height limits: 180 * 99 / 320 = 55.7, rounded down.
    EXPECT_EQ(small.Width, 55);  // 180 x 320 upright
    EXPECT_EQ(small.Height, 99);
    const int bpp = bits / 8;
    // Columns 10 and 45 lie well to either side of the middle, so a turn in the wrong direction
    // would swap black and white.
    EXPECT_LT(small.Pixels[size_t(50) * small.Stride + size_t(bpp) * 10 + 1], 50);   // black on the left
    EXPECT_GT(small.Pixels[size_t(50) * small.Stride + size_t(bpp) * 45 + 1], 200);  // white on the right
  }
}

}  // namespace
