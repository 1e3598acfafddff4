/*
 * Checks how due subtitles are painted into a picture, first on buffers in memory and then in a
 * converted clip. The drawing tests fill an item with events, draw at chosen times in microseconds
 * and look for the bright rows, which should lie in a band starting at 87.9 % of the height. The
 * item also carries the cursor from one draw to the next, so the order of draws on one item
 * matters. The last test sends a real cue through the batch runner and reads frames back with
 * ffmpeg.
 */
#include "conversion/subtitle_drawing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "conversion/batch_runner.h"
#include "conversion/subtitle_reader.h"
#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "support/fixtures.h"

namespace {

using conversion::DrawSubtitles;

// Starts from the default event, so that font and colour are set and only the times, in
// microseconds, and the text differ between tests.
tasks::TMySub Event(int64_t start, int64_t end, const std::string& text) {
  tasks::TMySub e = conversion::DefaultSubtitleEvent();
  e.StartTime = start;
  e.EndTime = end;
  e.Text = text;
  return e;
}

// Rows of a black BGR picture that hold bright (subtitle) pixels.
struct Picture {
  // Members initialise in this order, and bits is sized from stride, so stride must stay declared
  // before it. The stride rounds the row bytes up to a multiple of four: a width of 321 gives 963
  // bytes and a stride of 964.
  int w, h, stride;
  std::vector<uint8_t> bits;
  Picture(int width, int height)
      : w(width), h(height), stride((width * 3 + 3) & ~3), bits(size_t(stride) * height) {}
  // All three channels must pass the level, so white text counts and yellow does not. The set is
  // sorted, so its first and last entries are the top and bottom rows of the text.
  std::set<int> BrightRows(int level = 200) const {
    std::set<int> rows;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &bits[size_t(y) * stride + size_t(x) * 3];
        if (p[0] > level && p[1] > level && p[2] > level) rows.insert(y);
      }
    return rows;
  }
  // The item is not const because drawing moves its SubtitleCursor.
  void Draw(tasks::TDVDItem& item, int64_t t) { DrawSubtitles(bits.data(), w, h, stride, item, t); }
};

TEST(DrawSubtitles, DueEventsStackInTheBottomBand) {
  tasks::TDVDItem item;
  item.SubtitleEvents = {Event(1000000, 2000000, "First"), Event(1500000, 3000000, "Second"),
                         Event(4000000, 5000000, "Two\r\nlines"), Event(4000000, 5000000, "Under")};
  const int band = 949;  // round(1080 * 0.879)
  struct {
    int64_t t;
    // Lines are counted, not events: at 4500000 two events are due, but one holds a line break,
    // which makes three. The times 1000000 and 3000001 sit on a start and one microsecond past an
    // end.
    int events;  // text lines expected
  } cases[] = {{500000, 0}, {1000000, 1}, {1500000, 2}, {2500000, 1}, {3000001, 0}, {4500000, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    Picture pic(1920, 1080);
    pic.Draw(item, c.t);
    std::set<int> rows = pic.BrightRows();
    if (c.events == 0) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), band);
    // Each line is 54 px (5 % of 1080) high; the lines do not overlap.
    EXPECT_LT(*rows.rbegin(), band + 54 * c.events);
    // The last line must reach its own slot: with two lines, a bright row at 949 + 54 = 1003 or
    // lower down the picture.
    EXPECT_GE(*rows.rbegin(), band + 54 * (c.events - 1));
  }
}

TEST(DrawSubtitles, ABackwardJumpShowsEarlierEventsAgain) {
  tasks::TDVDItem item;
  item.SubtitleEvents = {Event(0, 3000000, "long"), Event(1000000, 9000000, "later")};
  Picture a(320, 240);
  a.Draw(item, 5000000);  // only "later": the cursor moves past "long"
  EXPECT_EQ(item.SubtitleCursor, 1);
  Picture b(320, 240);
  b.Draw(item, 2000000);  // back: both are due
  std::set<int> rows = b.BrightRows();
  ASSERT_FALSE(rows.empty());
  // The band of a 240-line picture starts at round(240 * 0.879) = 211 and a line is 12 px high, so
  // a row from 223 on proves that two lines were drawn.
  EXPECT_GE(*rows.rbegin(), 211 + 12);  // a second line below the first
  EXPECT_EQ(item.SubtitleCursor, 0);
}

TEST(DrawSubtitles, ScriptSizeColourAndTheQImageForm) {
  tasks::TDVDItem item;
  tasks::TMySub e = Event(0, 1000000, "Yellow");
  e.PlayResY = 480;
  e.Font.setPixelSize(12);  // 6 px on a 240-line picture, under the 12 px cap
  // The size is scaled from the script's height to the picture's: 12 * 240 / 480 = 6. The 200 px
  // below would scale to 100 and is held at 5 % of 240, which is 12.
  EXPECT_EQ(conversion::SubtitleLineHeight(e, 240), 6);
  e.Font.setPixelSize(200);
  EXPECT_EQ(conversion::SubtitleLineHeight(e, 240), 12);
  e.FontColor = QColor(255, 255, 0);
  item.SubtitleEvents = {e};
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::black);
  DrawSubtitles(picture, item, 500000);
  int yellow = 0, other = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      QRgb c = picture.pixel(x, y);
      // Yellow has no blue, so swapped red and blue channels would paint cyan and be counted in
      // other.
      if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60)
        ++yellow;
      else if (qBlue(c) > 60)
        ++other;
      if (qRed(c) > 200) {
        EXPECT_GE(y, 205);
      }
    }
  EXPECT_GT(yellow, 5);
  EXPECT_EQ(other, 0);
}

TEST(DrawSubtitles, OddPicturesAndTextsAreHarmless) {
  tasks::TDVDItem item;
  item.SubtitleEvents = {Event(-1, 1000000, std::string(1 << 20, 'W')), Event(0, 1000000, "\r\n\r\n\r\n\r\n"),
                         Event(0, 1000000, "")};
  // The same item serves each size, so its cursor carries over from picture to picture. The first
  // event starts before zero and holds a megabyte of text on one line.
  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {321, 17}, {64, 2000}}) {
    Picture pic(w, h);
    pic.Draw(item, 0);
  }
  DrawSubtitles(nullptr, 0, 0, 0, item, 0);
  QImage null;
  DrawSubtitles(null, item, 0);
  item.SubtitleCursor = 99;  // out of range: starts again
  Picture pic(320, 240);
  pic.Draw(item, 0);
  EXPECT_FALSE(pic.BrightRows().empty());
}

std::set<int> BrightRowsOfFrameAt(const std::string& file, double seconds) {
  int status = 0;
  std::string gray =
      testsupport::RunCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file +
                                  "' -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null",
                              &status);
  std::set<int> rows;
  // One gray frame is 76800 bytes. Any failure gives the row -1, which fails both the checks for
  // an empty set and those for rows from 205 on, so a broken ffmpeg call can't pass as a frame
  // without text.
  if (status != 0 || gray.size() != 320 * 240) return {-1};
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if ((unsigned char)gray[size_t(y) * 320 + x] > 180) rows.insert(y);
  return rows;
}

// Converts a black clip with a white SRT burnt in and finds the text in
// the bottom band of the frames during the cue only.
TEST(SubtitleHook, BurnsTheSubtitleIntoTheConvertedFrames) {
  testsupport::TempDir dir;
  engine::LoadEngineLibraries(dir.path().string());
  const std::string source = dir.file("black.mp4");
  int status = 0;
  testsupport::RunCommand(
      "ffmpeg -v error -f lavfi -i color=black:s=320x240:r=25:d=2 -c:v libx264 -pix_fmt yuv420p '" + source +
          "'",
      &status);
  ASSERT_EQ(status, 0);
  std::ofstream(dir.file("cue.srt")) << "1\n00:00:00,600 --> 00:00:01,200\nWHITE TEXT\n";
  tasks::TDVDItem item;
  ASSERT_TRUE(conversion::LoadSubtitleFile(dir.file("cue.srt"), item));
  item.Subtitles = {"None", "Add subtitle"};
  item.SubtitleIndex = 1;
  // Through the batch runner, as the window and the command line run it.
  engine::TFFEncoder encoder;
  conversion::BatchRunner runner(encoder, nullptr);
  conversion::BuiltTask built;
  built.InputName = source;
  built.Output = {dir.file("out.mp4"), " -vcodec mpeg4 -qscale 2 -an", true, false};
  std::string message;
  const int task = runner.Add(built, message);
  ASSERT_EQ(task, 0) << message;
  runner.SetChoices(task, conversion::ChoicesOf(item));
  // The hook reads the snapshot taken when the task was added, never the item.
  item.SubtitleEvents.clear();
  ASSERT_TRUE(runner.StartAtMost(1, message)) << message;
  runner.Wait();
  EXPECT_EQ(runner.Outcome(task).End, conversion::TaskEnd::Done) << runner.Outcome(task).Error;
  // The cue runs from 0.6 to 1.2 s, so the three samples at 0.2, 0.9 and 1.6 s fall before, inside
  // and after it.
  EXPECT_TRUE(BrightRowsOfFrameAt(dir.file("out.mp4"), 0.2).empty());
  std::set<int> due = BrightRowsOfFrameAt(dir.file("out.mp4"), 0.9);
  ASSERT_FALSE(due.empty());
  // The line should fill rows 211 to 222; the bounds leave a few rows on either side.
  EXPECT_GE(*due.begin(), 205);
  EXPECT_LT(*due.rbegin(), 230);
  EXPECT_TRUE(BrightRowsOfFrameAt(dir.file("out.mp4"), 1.6).empty());
}

}  // namespace
