/*
 * Checks the effects that work out colours pixel by pixel: tone, contrast, saturation, gray,
 * pencil edges and noise. Most tests fill a tiny picture with a chosen value, run one effect in
 * place and compare with numbers worked out by hand. The last test instead runs saturation and
 * gray on random pictures of many widths and compares each pixel with a plain version of the rule.
 * There the pictures sit between guard bytes, so a write just outside them shows up as well.
 */
#include "editing/effects/point_effects.h"

#include <gtest/gtest.h>

#include <set>

#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;
using namespace effects;

// One gray value before and after a curve; the three channels must stay equal.
struct CurveCase {
  int level, in, out;
};

TEST(PointEffects, ToneCurveFollowsItsFormula) {
  // The expected values fit a move by level / 256 of the distance to the end of the range, with
  // the fraction cut off. At level 60, 200 gains 55 * 60 / 256 = 12 and gives 212; at level -80,
  // 100 loses 100 * 80 / 256 = 31 and gives 69. Levels of 300 and -300 must stop at 255 and 0.
  for (CurveCase c : {CurveCase{60, 0, 59},
                      {60, 200, 212},
                      {60, 255, 255},
                      {-80, 255, 176},
                      {-80, 100, 69},
                      {-80, 0, 0},
                      {0, 77, 77},
                      {300, 0, 255},
                      {-300, 255, 0}}) {
    TFastBMP b = Gray(2, 1, [&](int, int) { return c.in; });
    ToneCurve(b, c.level);
    EXPECT_EQ(At(b, 1, 0), (Pixel{c.out, c.out, c.out})) << c.level << " " << c.in;
  }
}

TEST(PointEffects, ContrastCurveSplitsAt127) {
  // 127 stays, lower values go down and higher ones go up. 200 gains 73 * 150 / 256 = 42 and gives
  // 242, while the gain of 128 is less than one and is lost.
  for (CurveCase c : {CurveCase{150, 0, 0},
                      {150, 50, 5},
                      {150, 100, 84},
                      {150, 126, 125},
                      {150, 127, 127},
                      {150, 128, 128},
                      {150, 200, 242},
                      {150, 255, 255}}) {
    TFastBMP b = Gray(1, 2, [&](int, int) { return c.in; });
    ContrastCurve(b, c.level);
    EXPECT_EQ(At(b, 0, 1), (Pixel{c.out, c.out, c.out})) << c.in;
  }
}

TEST(PointEffects, SaturationMixCases) {
  struct Case {
    int s;
    Pixel out;
  };
  // (10, 20, 90): gray level 40.
  for (Case c : {Case{0, {40, 40, 40}}, {380, {0, 10, 114}}, {5, {40, 40, 41}}, {-10, {41, 41, 38}}}) {
    // Red at 380: 40 - (15200 >> 8) + (34200 >> 8) = 40 - 59 + 133 = 114; blue comes to -5 and is
    // clamped to 0. At -10 the shifts round down, not towards zero: red is 40 + 2 - 4 = 38.
    TFastBMP b = Filled(1, 1, [](int, int) { return Pixel{10, 20, 90}; });
    SaturationMix(b, c.s);
    EXPECT_EQ(At(b, 0, 0), c.out) << c.s;
  }
}

TEST(PointEffects, SaturationMix256LeavesEveryPixel) {
  const TFastBMP original = Random(37, 11, 5);
  TFastBMP b(original);
  // At 256 both shifts are exact, so the gray level cancels out and the channel value remains.
  SaturationMix(b, 256);
  EXPECT_TRUE(SamePixels(b, original));
}

TEST(PointEffects, GrayThirdsTruncatesEachChannel) {
  TFastBMP b = Filled(3, 1, [](int x, int) {
    return std::array<Pixel, 3>{Pixel{2, 2, 2}, Pixel{255, 255, 255}, Pixel{10, 20, 90}}[x];
  });
  // Each channel is divided before the sum: 10, 20, 90 give 3 + 6 + 30 = 39, where the mean would
  // be 40. For the same reason 2, 2, 2 gives 0.
  GrayThirds(b);
  EXPECT_EQ(At(b, 0, 0), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(b, 1, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(At(b, 2, 0), (Pixel{39, 39, 39}));
}

TEST(PointEffects, PencilEdgesUsesOriginalPreviousAndBelow) {
  struct Case {
    int w, h;
    std::vector<int> in, out;
  };
  // In the 2 x 2 case the first 100 has 106 below it, a step of 6, and gets 180. The 105 beside it
  // has steps of 5 to the left and 5 below and stays white.
  const std::vector<Case> cases = {
      // The previous pixel of a row start is the last pixel of the row above.
      {3, 2, {100, 100, 170, 100, 120, 100}, {255, 120, 0, 0, 120, 120}},
      // One row: every level; the last row compares with itself below.
      {4, 1, {100, 140, 150, 153}, {255, 60, 180, 255}},
      // Boundaries: d1 <= 5 and d2 < 6 make white.
      {2, 2, {100, 105, 106, 110}, {180, 255, 255, 255}},
      {1, 1, {42}, {255}},
  };
  for (const Case& c : cases) {
    TFastBMP b = Gray(c.w, c.h, [&](int x, int y) { return c.in[size_t(y * c.w + x)]; });
    PencilEdges(b);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int v = c.out[size_t(y * c.w + x)];
        EXPECT_EQ(At(b, x, y), (Pixel{v, v, v})) << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST(PointEffects, AddNoiseOffsetsAreSharedAndInRange) {
  // Mid gray keeps every offset clear of the clamp, so subtracting 128 gives back the offset
  // itself. With 20000 pixels and a fixed seed, all 30 offsets turn up, the same on each run.
  TFastBMP b = Gray(200, 100, [](int, int) { return 128; });
  AddNoise(b, 30, 12345);
  std::set<int> offsets;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Pixel p = At(b, x, y);
      ASSERT_EQ(p[0], p[1]);
      ASSERT_EQ(p[0], p[2]);
      offsets.insert(p[0] - 128);
    }
  EXPECT_EQ(*offsets.begin(), -15);
  EXPECT_EQ(*offsets.rbegin(), 14);
  EXPECT_EQ(offsets.size(), 30u);

  // Clamped at both ends.
  TFastBMP dark = Gray(50, 50, [](int x, int) { return x % 2 ? 250 : 3; });
  AddNoise(dark, 30, 7);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // 250 - 15 = 235 and 3 + 14 = 17 are the furthest unclamped results. A value that wrapped
      // round, such as 264 to 8, would land on the wrong side.
      const int v = At(dark, x, y)[0];
      EXPECT_TRUE(x % 2 ? v >= 235 : v <= 17) << v;
    }
}

TEST(PointEffects, AddNoiseSeedsAndTinyAmplitudes) {
  const TFastBMP original = Random(40, 30, 9);
  TFastBMP a(original), b(original), c(original), d(original);
  AddNoise(a, 30, 99);
  AddNoise(b, 30, 99);
  EXPECT_TRUE(SamePixels(a, b));
  // Without a seed argument two calls must give different noise.
  AddNoise(c, 30);
  AddNoise(d, 30);
  EXPECT_FALSE(SamePixels(c, d));
  for (int amplitude : {-5, 0, 1}) {
    TFastBMP e(original);
    AddNoise(e, amplitude);
    EXPECT_TRUE(SamePixels(e, original)) << amplitude;
  }
}

TEST(PointEffects, EmptyPicturesAreLeftAlone) {
  TFastBMP empty;
  ToneCurve(empty, 60);
  ContrastCurve(empty, 150);
  SaturationMix(empty, 0);
  GrayThirds(empty);
  PencilEdges(empty);
  AddNoise(empty, 30);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace

namespace {

using namespace effects_test;

// The per-pixel rules written out directly, for pictures of every width.
Pixel ReferenceSaturation(Pixel p, int s) {
  const int g = (p[0] + p[1] + p[2]) / 3;
  Pixel out;
  // The two products are shifted separately, and merging them would change results: for gray 40,
  // value 90 and s = 5 this gives 40 - 0 + 1 = 41, but (5 * 50) >> 8 is 0 and would give 40.
  for (int c = 0; c < 3; ++c) out[c] = std::clamp(g - ((s * g) >> 8) + ((s * p[c]) >> 8), 0, 255);
  return out;
}

Pixel ReferenceThirds(Pixel p) {
  const int v = p[0] / 3 + p[1] / 3 + p[2] / 3;
  return {v, v, v};
}

TEST(PointEffects, PixelRulesHoldForEveryWidth) {
  for (int w = 1; w <= 9; ++w)
    for (int s : {0, 1, 5, 127, 255, 256, 257, 380, -40, 1000}) {
      // The seed follows from width and setting, so a failing case comes back with the same
      // pixels. A negative sum just wraps to a large unsigned seed.
      const effects::TFastBMP original = Random(w, 3, unsigned(w * 31 + s));
      Guarded sat(original), thirds(original);
      effects::SaturationMix(sat.view(), s);
      effects::GrayThirds(thirds.view());
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(At(sat.view(), x, y), ReferenceSaturation(At(original, x, y), s)) << w << " " << s;
          ASSERT_EQ(At(thirds.view(), x, y), ReferenceThirds(At(original, x, y))) << w;
        }
      EXPECT_TRUE(sat.GuardsIntact());
      EXPECT_TRUE(thirds.GuardsIntact());
    }
}

}  // namespace
