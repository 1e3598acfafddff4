#include "editing/band_geometry.h"

#include <gtest/gtest.h>

using namespace editing;

TEST(BandGeometry, TheBandBecomesFramePixelsWithItsClamps) {
  // A 640x360 frame in a 440x330 view: drawn 440x248 at (0, 41), scale 1.4545.
  ViewRect view = FitFrame(640, 360, 440, 330);
  EXPECT_EQ(view, (ViewRect{0, 41, 440, 289}));
  ViewScale scale = ScaleOf(640, 360, view);
  struct Case {
    const char* what;
    BandRect band;
    FrameRect want;
  } cases[] = {
      {"whole view", WholeView(view), {0, 640, 0, 360}},
      {"left half", {0, 41, 220, 289}, {0, 320, 0, 360}},
      {"past right and bottom", {220, 165, 500, 330}, {320, 640, 180, 360}},
      {"above and left of the picture", {-30, 0, 110, 103}, {0, 160, 0, 90}},
      {"zero width", {100, 41, 100, 289}, {145, 145, 0, 360}},
      {"halves round to even", {0.5, 41, 1.5, 289}, {0, 3, 0, 360}},
  };
  for (const Case& c : cases) EXPECT_EQ(RectFromBand(c.band, view, scale), c.want) << c.what;

  // A tall frame is centred across.
  EXPECT_EQ(FitFrame(1080, 1920, 440, 330), (ViewRect{127, 0, 313, 330}));
}

TEST(BandGeometry, OkRulesForTheCropAndTheStoredRegion) {
  EXPECT_FALSE(IsCropped(320, 240, {0, 320, 0, 240}));
  EXPECT_TRUE(IsCropped(320, 240, {0, 319, 0, 240}));
  // Moved back over the whole frame after a resize: not cropped.
  EXPECT_FALSE(IsCropped(320, 240,
                         RectFromBand(WholeView(FitFrame(320, 240, 440, 330)), FitFrame(320, 240, 440, 330),
                                      ScaleOf(320, 240, FitFrame(320, 240, 440, 330)))));
  ViewRect view = FitFrame(320, 240, 440, 330);
  ViewScale scale = ScaleOf(320, 240, view);
  struct Case {
    FrameRect stored;
    bool fits;
  } cases[] = {
      {{0, 320, 0, 240}, true},   {{10, 100, 20, 60}, true},
      {{0, 0, 0, 240}, false},    {{0, 640, 0, 480}, false},  // from a larger source
      {{-1, 100, 0, 100}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredRegionFits(c.stored, view, scale), c.fits) << c.stored.Left << " " << c.stored.Right;
}

TEST(BandGeometry, ThePlayTestReadsTheDescribedDuration) {
  struct Case {
    std::string text;
    int64_t want;
  } cases[] = {
      {"Input\n  Duration: 00:01:02.50, start: 0", 62000000},
      {"  Duration: 01:00:00.000", 3600000000},
      {"  Duration: 00:00:00.040", 0},
      {"  Duration: N/A, bitrate", -1},
      {"  Duration: 00:0", -1},
      {"no duration here", -1},
      {"  Duration: 0a:00:01.0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribedDurationUs(c.text), c.want) << c.text;
}

TEST(BandGeometry, TheSeekKnobSpansTheDuration) {
  EXPECT_EQ(KnobLeftFor(0, 10000000), 19);
  EXPECT_EQ(KnobLeftFor(10000000, 10000000), 866);
  EXPECT_EQ(KnobLeftFor(5000000, 10000000), 19 + 424);  // 423.5 rounds to even
  EXPECT_EQ(KnobLeftFor(20000000, 10000000), 866);
  EXPECT_EQ(PositionForKnob(19, 10000000), 0);
  EXPECT_EQ(PositionForKnob(866, 10000000), 10000000);
  EXPECT_EQ(PositionForKnob(900, 10000000), 10000000);
}

namespace {
effects::TFastBMP Quadrants(int w, int h) {
  effects::TFastBMP b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + x * 3;
      p[0] = x < w / 2 ? 200 : 10;
      p[1] = y < h / 2 ? 200 : 10;
      p[2] = 100;
    }
  return b;
}
}  // namespace

TEST(BandGeometry, TheCropViewCutsFlipsAndTurns) {
  effects::TFastBMP frame = Quadrants(320, 240);
  // A zero-width part gives a picture one pixel wide.
  EXPECT_EQ(RenderCropView(frame, true, {50, 50, 0, 240}, false, false, 0).Width(), 1);
  // The top-left quarter, flipped left to right: its right column is the frame's left.
  effects::TFastBMP q = RenderCropView(frame, true, {0, 160, 0, 120}, true, false, 0);
  ASSERT_EQ(q.Width(), 160);
  ASSERT_EQ(q.Height(), 120);
  EXPECT_EQ(q.Row(60)[159 * 3], 200);
  // Four right turns are a whole turn: same size, same picture.
  effects::TFastBMP full = RenderCropView(frame, false, {}, false, false, 360);
  ASSERT_EQ(full.Width(), 320);
  EXPECT_EQ(full.Row(10)[10 * 3], frame.Row(10)[10 * 3]);
  EXPECT_EQ(full.Row(200)[300 * 3], frame.Row(200)[300 * 3]);
  // A quarter turn fits the turned picture into a centred square on black.
  effects::TFastBMP turned = RenderCropView(frame, false, {}, false, false, 90);
  ASSERT_EQ(turned.Width(), 320);
  EXPECT_EQ(turned.Row(120)[5 * 3], 0);  // the black side bands
  EXPECT_NE(turned.Row(120)[160 * 3 + 2], 0);
}
