/*
 * Checks how a stored effect state is rendered onto a frame: the region is cut out, its effects
 * run in a fixed order, the result is put back, and in hook mode the whole frame is then mirrored
 * and turned. Expected pictures are built by calling the single effect functions by hand on a copy
 * of the region. Further tests cover states that change nothing, regions outside the frame, the
 * old film overlay, and the mapping of a region into a cropped and scaled picture.
 */
#include "editing/effects/effect_renderer.h"

#include <gtest/gtest.h>

#include "editing/effects/blend_effects.h"
#include "editing/effects/crop_transform.h"
#include "editing/effects/geometry_effects.h"
#include "editing/effects/neighbour_effects.h"
#include "editing/effects/old_film_overlay.h"
#include "editing/effects/pictures.h"
#include "editing/effects/point_effects.h"
#include "support/fixtures.h"

namespace {

using namespace effects_test;
using namespace effects;

TEffectState Region(int left, int top, int right, int bottom) {
  TEffectState s;
  s.EffectLeft = left;
  s.EffectTop = top;
  s.EffectRight = right;
  s.EffectBottom = bottom;
  // A preview leaves the frame alone when the duration rounds to 0 seconds, so the helper sets one
  // that is long enough.
  s.Duration = 10'000'000;
  return s;
}

// The pixels of `frame` inside [l, r) x [t, b) as a picture of their own.
TFastBMP Part(const TFastBMP& frame, int l, int t, int r, int b) {
  TFastBMP part(r - l, b - t);
  // The negative offset moves (l, t) to the part's origin, and clipping to the part drops the rest
  // of the frame.
  frame.Draw(part, -l, -t);
  return part;
}

void ExpectOutsideUnchanged(const TFastBMP& after, const TFastBMP& before, int l, int t, int r, int b) {
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      if (x < l || x >= r || y < t || y >= b) {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next check.
        ASSERT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
      }
}

TEST(RenderEffects, EveryEffectStaysInsideTheRegion) {
  const TFastBMP original = Random(40, 30, 31);
  TEffectState s = Region(5, 6, 25, 20);
  s.ToneLevel = 60;
  s.SaturationLevel = 125;
  s.PencilOn = true;
  s.MosaicSize = 4;
  s.BlurPasses = 2;
  s.SharpenAmount = 3;
  s.EmbossOn = 1;
  s.NoiseAmount = 30;
  s.OldFilmLevel = 10;
  for (RenderMode mode : {RenderMode::Preview, RenderMode::Hook}) {
    TFastBMP frame(original);
    RenderEffects(frame, mode, s, nullptr);
    ExpectOutsideUnchanged(frame, original, 5, 6, 25, 20);
    // Without this check a renderer that did nothing would pass the test above it.
    EXPECT_FALSE(SamePixels(Part(frame, 5, 6, 25, 20), Part(original, 5, 6, 25, 20)));
  }
}

TEST(RenderEffects, AppliesTheLevelsInOrderOnTheRegionAlone) {
  const TFastBMP original = Random(32, 24, 32);
  TEffectState s = Region(4, 2, 20, 18);
  s.ToneLevel = -80;
  s.SaturationLevel = -255;
  s.MosaicSize = 3;
  s.BlurPasses = 2;
  s.SharpenAmount = 3;
  s.EmbossOn = 1;
  TFastBMP frame(original);
  RenderEffects(frame, RenderMode::Hook, s, nullptr);

  // The region is cut out first, so its edges clamp to the region itself.
  TFastBMP expected = Part(original, 4, 2, 20, 18);
  // A tone level brings a contrast step of 150 with it, although the state sets no contrast. The
  // calls must keep this order, since effects that mix neighbouring pixels give other values when
  // they run before the curves.
  ToneCurve(expected, -80);
  ContrastCurve(expected, 150);
  // The stored level -255 arrives here as a mix of 0.
  SaturationMix(expected, 0);
  Mosaic(expected, 3, 3);
  Blur(expected, 2);
  Sharpen(expected, 3);
  Emboss(expected);
  EXPECT_TRUE(SamePixels(Part(frame, 4, 2, 20, 18), expected));
}

TEST(RenderEffects, NothingToDoLeavesTheFrame) {
  const TFastBMP original = Random(16, 12, 33);
  TEffectState crop_only = Region(0, 0, 0, 0);
  crop_only.Cropped = true;
  TEffectState short_item = Region(0, 0, 16, 12);
  short_item.ToneLevel = 60;
  short_item.Duration = 400'000;  // rounds to 0 seconds
  TEffectState flip = Region(0, 0, 16, 12);
  flip.FlipHorizontal = true;
  struct Case {
    const char* name;
    TEffectState state;
    RenderMode mode;
  };
  // Three separate reasons for no change: a crop mark with no effect set, a preview of a too short
  // item, and a mirror that the preview does not apply.
  for (const Case& c : {Case{"crop only", crop_only, RenderMode::Hook},
                        Case{"short preview", short_item, RenderMode::Preview},
                        Case{"flip in preview", flip, RenderMode::Preview}}) {
    TFastBMP frame(original);
    RenderEffects(frame, c.mode, c.state, nullptr);
    EXPECT_TRUE(SamePixels(frame, original)) << c.name;
  }
  // The same short item renders in hook mode.
  TFastBMP frame(original);
  RenderEffects(frame, RenderMode::Hook, short_item, nullptr);
  EXPECT_FALSE(SamePixels(frame, original));
}

TEST(RenderEffects, HookModeFlipsAndTurnsAfterTheEffects) {
  const TFastBMP original = Random(8, 6, 34);
  TEffectState s = Region(0, 0, 4, 6);
  s.ToneLevel = 60;
  s.FlipHorizontal = true;
  s.Rotation = 180;
  TFastBMP frame(original);
  RenderEffects(frame, RenderMode::Hook, s, nullptr);
  TFastBMP expected(original);
  // The region is the left half of the frame, so the expected picture keeps its right half
  // untouched until the transform.
  TFastBMP left = Part(original, 0, 0, 4, 6);
  ToneCurve(left, 60);
  ContrastCurve(left, 150);
  left.Draw(expected, 0, 0);
  // The transform takes the whole 8 x 6 frame, not the region. A left-right mirror and a half turn
  // add up to a top-bottom mirror, so the toned half stays on the left.
  ApplyCropTransform(expected, true, false, 180);
  EXPECT_TRUE(SamePixels(frame, expected));
}

TEST(RenderEffects, RegionIsLimitedToTheFrame) {
  const TFastBMP original = Random(20, 10, 35);
  struct Case {
    int l, t, r, b;      // stored region
    int el, et, er, eb;  // where the frame may change
  };
  // Left and top are limited to the last pixel, and right and bottom to at least one more than
  // those. In a frame 20 wide, 50 to 60 becomes 19 to 20, so there is still one pixel to work on.
  for (Case c : {Case{15, 5, 100, 100, 15, 5, 20, 10}, Case{-10, -10, 3, 4, 0, 0, 3, 4},
                 Case{7, 3, 7, 3, 7, 3, 8, 4},  // empty: one pixel
                 Case{50, 50, 60, 60, 19, 9, 20, 10}}) {
    TFastBMP frame(original);
    TEffectState s = Region(c.l, c.t, c.r, c.b);
    s.SaturationLevel = -255;
    RenderEffects(frame, RenderMode::Hook, s, nullptr);
    ExpectOutsideUnchanged(frame, original, c.el, c.et, c.er, c.eb);
    TFastBMP expected = Part(original, c.el, c.et, c.er, c.eb);
    SaturationMix(expected, 0);
    EXPECT_TRUE(SamePixels(Part(frame, c.el, c.et, c.er, c.eb), expected)) << c.l << "," << c.t;
  }
}

TEST(RenderEffects, OldFilmWithoutOverlayOnlyFadesTheColour) {
  const TFastBMP original = Random(12, 10, 36);
  TEffectState s = Region(2, 2, 10, 8);
  s.OldFilmLevel = 10;
  OldFilmOverlay missing;
  EXPECT_FALSE(missing.Open("/nonexistent/oldfilm.dat"));
  // The cast gives both list entries the same pointer type, which the loop's list needs. A null
  // overlay and one whose file failed to open must act alike: the film blend is skipped and the
  // colour fade stays.
  for (OldFilmOverlay* overlay : {static_cast<OldFilmOverlay*>(nullptr), &missing}) {
    TFastBMP frame(original);
    RenderEffects(frame, RenderMode::Hook, s, overlay);
    TFastBMP expected = Part(original, 2, 2, 10, 8);
    // Film level 10 gives a saturation mix of 5 even when no other level is set.
    SaturationMix(expected, 5);
    EXPECT_TRUE(SamePixels(Part(frame, 2, 2, 10, 8), expected));
  }
}

TEST(RenderEffects, OldFilmBlendsTheOverlayIntoTheRegion) {
  OldFilmOverlay overlay;
  ASSERT_TRUE(overlay.Open(OverlayFile())) << overlay.ErrorText();
  // The frame is flat, so differences found in the region afterwards come from the overlay.
  const TFastBMP original = Gray(64, 48, [](int, int) { return 200; });
  TEffectState s = Region(8, 8, 56, 40);
  s.OldFilmLevel = 10;
  TFastBMP frame(original);
  RenderEffects(frame, RenderMode::Hook, s, &overlay);
  ExpectOutsideUnchanged(frame, original, 8, 8, 56, 40);
  // Multiplied by a light, grainy ground: darker on average and not flat.
  long sum = 0;
  int lowest = 255, highest = 0;
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 56; ++x) {
      const int v = At(frame, x, y)[1];
      sum += v;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  // The region runs from 8 to 56 and from 8 to 40, which is 48 x 32 pixels.
  const double mean = double(sum) / (48 * 32);
  EXPECT_GT(mean, 120);
  EXPECT_LT(mean, 200);
  EXPECT_LT(lowest, highest);
}

TEST(MapRegionToFrame, MovesAndScalesIntoTheHookPicture) {
  TEffectState s = Region(100, 50, 300, 250);
  // Crop box (50, 0) - (450, 300) of the source, scaled to 200 x 150.
  MapRegionToFrame(s, 50, 0, 450, 300, 200, 150);
  // The box is 400 x 300 and shrinks by half, so left is (100 - 50) * 200 / 400 = 25 and right is
  // (300 - 50) / 2 = 125.
  EXPECT_EQ(s.EffectLeft, 25);
  EXPECT_EQ(s.EffectTop, 25);
  EXPECT_EQ(s.EffectRight, 125);
  EXPECT_EQ(s.EffectBottom, 125);
  TEffectState same = Region(1, 2, 3, 4);
  // The box has no width, so there is no scale to divide by.
  MapRegionToFrame(same, 0, 0, 0, 10, 20, 20);  // empty box: left alone
  EXPECT_EQ(same.EffectRight, 3);
}

TEST(EffectState, RenderTests) {
  TEffectState s;
  EXPECT_FALSE(NeedsRender(s));
  // A turn alone calls for rendering but does not count as an effect level; the two tests answer
  // different questions.
  s.Rotation = -90;
  EXPECT_TRUE(NeedsRender(s));
  EXPECT_FALSE(HasEffectLevels(s));
  s.PencilOn = true;
  EXPECT_TRUE(HasEffectLevels(s));
}

}  // namespace
