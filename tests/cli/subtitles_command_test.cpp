/*
 * Checks subtitles in two ways: as the JSON lines that the subtitles command prints, and as bright
 * pixels in a video that convert has burnt them into. Both commands run in-process on small files
 * written into a temporary folder. The second test needs the ffmpeg tool twice, to make a dark
 * source and to pull single frames out of the result. Both tests also expect the same "Subtitle is
 * load failed." message, with the path and reason, when a file can't be loaded.
 */
#include "cli/subtitles_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli/convert_command.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

namespace {

// The cues are stored in reverse, so the expected text also proves sorting by start time. Times
// come out in microseconds (00:00:02,500 becomes 2500000), the line break inside a cue becomes
// \r\n, and quotes are escaped.
TEST(SubtitlesCommand, PrintsOneJsonLinePerEvent) {
  testsupport::TempDir dir;
  std::ofstream(dir.file("a.srt")) << "2\n00:00:03,000 --> 00:00:04,000\nlater \"quoted\"\n\n"
                                      "1\n00:00:01,000 --> 00:00:02,500\nTwo\nlines\n";
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunSubtitles({dir.file("a.srt")}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(),
            "{\"start\":1000000,\"end\":2500000,\"style\":\"\",\"font\":\"Microsoft YaHei\",\"size\":20,"
            "\"colour\":\"#ffffff\",\"text\":\"Two\\r\\nlines\"}\n"
            "{\"start\":3000000,\"end\":4000000,\"style\":\"\",\"font\":\"Microsoft YaHei\",\"size\":20,"
            "\"colour\":\"#ffffff\",\"text\":\"later \\\"quoted\\\"\"}\n");
  std::ofstream(dir.file("bad.ass")) << "not a script\n";
  // Bytes without a cue and a file of zero bytes are separate failures with separate messages.
  std::ofstream(dir.file("none.srt")) << "no cues\n";
  std::ofstream(dir.file("empty.srt"));
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(dir.file("fifo.srt").c_str(), 0600), 0);
  // Each failure names the file and says why; a FIFO is refused at once
  // rather than waited on.
  const std::pair<std::string, std::string> failures[] = {
      {dir.file("bad.ass"), "not an ASS or SSA script"},
      {dir.file("none.srt"), "no subtitle cues in it"},
      {dir.file("empty.srt"), "the file is empty"},
      {dir.file("missing.srt"), "No such file or directory"},
      {dir.path().string(), "a folder, not a subtitle file"},
      {dir.file("fifo.srt"), "not a regular file"},
  };
  for (const auto& [f, why] : failures) {
    SCOPED_TRACE(f);
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunSubtitles({f}, o, e), 1);
    // Compares the start of the message only; text may follow the reason.
    EXPECT_EQ(e.str().rfind("Subtitle is load failed. " + f + ": " + why, 0), 0u) << e.str();
    EXPECT_EQ(o.str(), "");
  }
  std::ostringstream o, e;
  EXPECT_EQ(cli::RunSubtitles({}, o, e), 2);
}

// Rows holding bright pixels in the frame at `seconds`.
int BrightRowsTop(const std::string& file, double seconds, int* count) {
  int status = 0;
  // Scaling to 320x240 in gray gives one byte per pixel, so a whole frame is exactly 76800 bytes.
  std::string gray =
      testsupport::RunCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file +
                                  "' -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt gray - 2>/dev/null",
                              &status);
  // 1000 lies outside rows 0 to 239 and means that no bright pixel was found.
  int top = 1000;
  *count = 0;
  // A failed or short read gives -1, which satisfies neither check below, so a missing frame can't
  // pass for a dark one.
  if (status != 0 || gray.size() != 320 * 240) return -1;
  // Rows lie one after another: row 200, column 10 is byte 64010. The cast matters because a
  // signed char would make values above 127 negative.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if ((unsigned char)gray[size_t(y) * 320 + x] > 200) top = std::min(top, y), ++*count;
  return top;
}

TEST(SubtitlesCommand, ConvertBurnsTheFileIntoEveryOutput) {
  testsupport::ProgramFolderScope scope{testsupport::ProgramFolderScope::kCatalogue};
  testsupport::TempDir dir;
  int status = 0;
  const std::string source = dir.file("black.mkv");
  // Dark noise keeps the source's bit rate, which the profile keeps, high
  // enough for legible text.
  testsupport::RunCommand(
      "ffmpeg -v error -f lavfi -i color=0x202020:s=320x240:r=25:d=2 -vf noise=alls=12:allf=t "
      "-c:v libx264 -pix_fmt yuv420p -b:v 800k '" +
          source + "'",
      &status);
  ASSERT_EQ(status, 0);
  std::ofstream(dir.file("cue.srt")) << "1\n00:00:01,000 --> 00:00:01,800\nBURNT IN\n";
  std::ostringstream out, err;
  ASSERT_EQ(
      cli::RunConvert({"--profile", "0", "--out", dir.file("out"), "--subtitle", dir.file("cue.srt"), source},
                      out, err),
      0)
      << err.str();
  // The first printed line is the path of the converted file.
  const std::string output = out.str().substr(0, out.str().find('\n'));
  int before = 0, during = 0;
  // 0.4 s is before the cue starts at 1 s. The background, near 32 with slight noise, stays far
  // below the threshold of 200.
  EXPECT_EQ(BrightRowsTop(output, 0.4, &before), 1000);
  // 1.4 s is inside the cue. The topmost bright row must be 200 or lower in the picture, so the
  // text sits in the bottom 40 rows, and the count rules out a few stray pixels.
  EXPECT_GE(BrightRowsTop(output, 1.4, &during), 200);
  EXPECT_GT(during, 20);
  std::ostringstream o, e;
  // This file was never created; convert must fail rather than make a video without subtitles.
  EXPECT_EQ(cli::RunConvert({"--profile", "0", "--subtitle", dir.file("none.srt"), source}, o, e), 1);
  EXPECT_NE(e.str().find("Subtitle is load failed. " + dir.file("none.srt") + ": No such file or directory"),
            std::string::npos)
      << e.str();
}

}  // namespace
