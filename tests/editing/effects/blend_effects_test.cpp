/*
 * Checks weighted blending of pictures against values worked out by hand. The other expectations
 * rest on the table's rounding: a weighted difference is divided by 256, rounded down and added to
 * the target. The plain, masked and film blends then run on small pictures, including placements
 * and sizes that overlap in part or not at all.
 */
#include "editing/effects/blend_effects.h"

#include <gtest/gtest.h>

#include "editing/effects/blend_table.h"
#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;
using namespace effects;

TEST(BlendTable, EntriesRoundDown) {
  // The row is the weight and the column is source minus target plus 255, so column 355 means a
  // difference of 100: 128 * 100 / 256 = 50.
  const BlendRow* t = BlendTable();
  EXPECT_EQ(t, BlendTable());  // built once
  EXPECT_EQ(t[255][0], -255);  // -65025 / 256 = -254.004, rounded down
  EXPECT_EQ(t[255][510], 254);
  EXPECT_EQ(t[1][254], -1);  // -1 >> 8
  EXPECT_EQ(t[128][355], 50);
  for (int d = 0; d < 511; ++d) EXPECT_EQ(t[0][d], 0);
  // The blend helper gives the table's values for every weight and pair.
  for (int a = 0; a < 256; a += 3)
    for (int s = 0; s < 256; s += 5)
      for (int v = 0; v < 256; ++v) ASSERT_EQ(BlendValue(s, v, a), uint8_t(v + t[a][s - v + 255]));
}

TEST(BlendEffects, BlendAtWeightsAndClips) {
  struct Case {
    int a, s, t, out;
  };
  // Full weight stops one short of a brighter source, since 200 * 255 / 256 = 199.2. Going down
  // from 255 to 0 at 128, the change of -127.5 is floored to -128 and leaves 127. Weights 300 and
  // -4 act as 255 and 0.
  for (Case c : {Case{255, 200, 0, 199},
                 {0, 200, 10, 10},
                 {128, 200, 100, 150},
                 {128, 0, 255, 127},
                 {300, 200, 0, 199},
                 {-4, 200, 10, 10}}) {
    const TFastBMP pic = Gray(1, 1, [&](int, int) { return c.s; });
    TFastBMP target = Gray(1, 1, [&](int, int) { return c.t; });
    BlendAt(pic, target, 0, c.a, 0);
    EXPECT_EQ(At(target, 0, 0)[1], c.out) << c.a << " " << c.s << " " << c.t;
  }
  // Placed partly outside: only the overlap changes.
  const TFastBMP pic = Gray(3, 3, [](int, int) { return 255; });
  TFastBMP target(4, 4);
  BlendAt(pic, target, -1, 255, -1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(target, x, y)[0], x < 2 && y < 2 ? 254 : 0) << x << "," << y;
  BlendAt(pic, target, 4, 255, 0);
  BlendAt(pic, target, 0, 255, -3);
  EXPECT_EQ(At(target, 3, 3)[0], 0);
}

TEST(BlendEffects, BlendMaskedAtWeighsEachChannelByTheMask) {
  const TFastBMP pic = Gray(2, 1, [](int, int) { return 200; });
  const TFastBMP mask = Filled(2, 1, [](int x, int) {
    return x ? Pixel{0, 100, 255} : Pixel{255, 255, 255};
  });
  struct Case {
    // Shifts the mask: with 155, mask value 255 weighs 155 and gives 200 * 155 / 256 = 121, while
    // 100 drops to 0. With 400, even mask value 0 weighs 145 and gives 113.
    int k;
    Pixel first, second;
  };
  // Weights max(0, mask + k - 255), limited to 255.
  for (Case c : {Case{255, {199, 199, 199}, {0, 78, 199}},
                 {155, {121, 121, 121}, {0, 0, 121}},
                 {400, {199, 199, 199}, {113, 191, 199}},
                 {0, {0, 0, 0}, {0, 0, 0}}}) {
    TFastBMP target(3, 2);
    BlendMaskedAt(pic, mask, target, c.k, 1, 1);
    EXPECT_EQ(At(target, 1, 1), c.first) << c.k;
    EXPECT_EQ(At(target, 2, 1), c.second) << c.k;
    EXPECT_EQ(At(target, 0, 0), (Pixel{0, 0, 0}));
  }
  // A mask smaller than the picture limits the blend to what it covers.
  const TFastBMP small_mask = Gray(1, 1, [](int, int) { return 255; });
  TFastBMP target(2, 1);
  BlendMaskedAt(pic, small_mask, target, 255, 0, 0);
  EXPECT_EQ(At(target, 0, 0)[0], 199);
  EXPECT_EQ(At(target, 1, 0)[0], 0);
}

TEST(BlendEffects, FilmBlendMultipliesAndWritesBack) {
  struct Case {
    int overlay, picture, weight, m, out;
  };
  // The product m replaces the picture, and dest gets the overlay moved towards m by the weight:
  // 200 + (78 - 200) * 128 / 256 = 139. The 255, 77 case must stay 77; dividing the product by 256
  // and dropping the fraction would give 76. A darker m is reached in full at weight 255 because
  // the table rounds down.
  for (Case c : {Case{200, 100, 255, 78, 78},
                 {255, 77, 255, 77, 77},
                 {0, 255, 255, 0, 0},
                 {200, 100, 0, 78, 200},
                 {200, 100, 128, 78, 139}}) {
    const TFastBMP overlay = Gray(2, 2, [&](int, int) { return c.overlay; });
    TFastBMP picture = Gray(2, 2, [&](int, int) { return c.picture; });
    TFastBMP dest(2, 2);
    FilmBlend(dest, picture, overlay, c.weight);
    EXPECT_EQ(At(picture, 1, 1)[2], c.m) << c.overlay << " " << c.picture;
    EXPECT_EQ(At(dest, 1, 1)[2], c.out) << c.overlay << " " << c.picture << " " << c.weight;
  }
  // Different sizes: only the common area.
  const TFastBMP overlay = Gray(1, 1, [](int, int) { return 255; });
  TFastBMP picture = Gray(2, 2, [](int, int) { return 90; });
  TFastBMP dest(2, 2);
  FilmBlend(dest, picture, overlay, 255);
  EXPECT_EQ(At(dest, 0, 0)[0], 90);
  EXPECT_EQ(At(dest, 1, 1)[0], 0);
}

}  // namespace
