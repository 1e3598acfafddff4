/*
 * Checks mirroring, rotation and resizing at the pixel level. Hand-worked cases fix the rules, and
 * slow reference functions spell out rotation and bilinear scaling one pixel at a time so that the
 * library's results can be compared over many shapes and angles. Equality is exact, so rounding
 * and the treatment of pixels without a source are part of what is tested. Guarded pictures add a
 * check for writes outside the target.
 */
#include "editing/effects/geometry_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;
using namespace effects;

TEST(GeometryEffects, MirrorsSwapAcrossTheMiddle) {
  // Sides of 1 to 6, with the height one larger, give odd and even lengths in both directions; on
  // an odd side the middle line stays where it is.
  for (int n = 1; n <= 6; ++n) {
    const TFastBMP original = Random(n, n + 1, unsigned(n));
    TFastBMP lr(original), tb(original);
    MirrorLeftRight(lr);
    MirrorTopBottom(tb);
    for (int y = 0; y < n + 1; ++y)
      for (int x = 0; x < n; ++x) {
        EXPECT_EQ(At(lr, x, y), At(original, n - 1 - x, y));
        // The last row is n because the height is n + 1, so row y pairs with n - y.
        EXPECT_EQ(At(tb, x, y), At(original, x, n - y));
      }
  }
}

TEST(GeometryEffects, RotateByZeroCopiesAnySize) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {4, 4}, {7, 2}}) {
    const TFastBMP src = Random(w, h, 4);
    TFastBMP dst(w, h);
    // The arguments are centre x, angle, centre y, in that order.
    RotateInto(src, dst, w / 2, 0, h / 2);
    EXPECT_TRUE(SamePixels(dst, src)) << w << "x" << h;
  }
}

TEST(GeometryEffects, RotateBy180MirrorsBothWaysOnEvenSizes) {
  const TFastBMP src = Random(6, 4, 8);
  TFastBMP expected(src);
  MirrorLeftRight(expected);
  MirrorTopBottom(expected);
  // The sine of 180 degrees comes out as a tiny value whose sign follows the angle, and rounding
  // must remove it either way.
  for (double angle : {180.0, -180.0}) {
    TFastBMP dst(6, 4);
    RotateInto(src, dst, 3, angle, 2);
    EXPECT_TRUE(SamePixels(dst, expected)) << angle;
  }
}

TEST(GeometryEffects, RotateBy90TurnsClockwise) {
  const TFastBMP src = Random(4, 4, 9);
  TFastBMP dst(4, 4);
  RotateInto(src, dst, 2, 90, 2);
  // Clockwise means the target's top-left pixel comes from the source's bottom-left, (0, 3).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(dst, x, y), At(src, y, 3 - x)) << x << "," << y;
}

TEST(GeometryEffects, RotateLeavesPixelsWithoutSourceAlone) {
  // A 4 x 2 picture turned into a 4 x 4 square: columns 1 and 2 get it.
  const TFastBMP src = Random(4, 2, 10);
  // The fill value 77 shows which pixels the rotation did not write.
  TFastBMP dst = Gray(4, 4, [](int, int) { return 77; });
  RotateInto(src, dst, 2, 90, 2);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(At(dst, 0, y), (Pixel{77, 77, 77}));
    // The source has two rows, centred in the square with an offset of (4 - 2) / 2 = 1. Target
    // column x reads row 3 - x - 1: column 1 gets row 1, column 2 gets row 0, while columns 0 and
    // 3 would need rows 2 and -1.
    EXPECT_EQ(At(dst, 1, y), At(src, y, 1));
    EXPECT_EQ(At(dst, 2, y), At(src, y, 0));
    EXPECT_EQ(At(dst, 3, y), (Pixel{77, 77, 77}));
  }
}

// The rotation rule written out with the C library's rounding (halves to
// even in the default mode), one pixel at a time.
void ReferenceRotate(const TFastBMP& src, TFastBMP& dst, int cx, double angle, int cy) {
  const double c = std::cos(-angle * std::numbers::pi / 180), s = std::sin(-angle * std::numbers::pi / 180);
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      const double mx = 2 * x - 2 * cx + 1, my = 2 * y - 2 * cy + 1;
      // Integer division cuts towards zero, which matters at free angles where the rounded value
      // can be even: 2 gives 0 and -2 gives -1. A faster version has to match this on both sides
      // of the centre.
      const int t = (int(std::nearbyint(c * mx - s * my)) - 1) / 2;
      const int u = (int(std::nearbyint(s * mx + c * my)) - 1) / 2;
      // Half the size difference lines up the middle of the source with the middle of the target.
      const int sx = cx + t - (dst.Width() - src.Width()) / 2,
                sy = cy + u - (dst.Height() - src.Height()) / 2;
      if (sx >= 0 && sx < src.Width() && sy >= 0 && sy < src.Height()) Set(dst, x, y, At(src, sx, sy));
    }
}

TEST(GeometryEffects, RotateFollowsTheRuleAtAnyAngle) {
  struct Shape {
    int sw, sh, dw, dh;
  };
  // 450 and -630 degrees are quarter turns once full circles are removed, and they must give the
  // same pixels as the rule. The free angles 30, 45, -135 and 12.5 check rounding away from the
  // pixel grid.
  for (Shape sh :
       {Shape{7, 5, 7, 5}, Shape{6, 4, 6, 6}, Shape{5, 9, 9, 9}, Shape{1, 1, 3, 3}, Shape{16, 9, 16, 16}})
    for (double angle : {0.0, 90.0, -90.0, 180.0, 270.0, 360.0, 450.0, -630.0, 30.0, 45.0, -135.0, 12.5}) {
      const TFastBMP src = Random(sh.sw, sh.sh, 17);
      // Both targets start with the same fill, so pixels without a source are compared too.
      TFastBMP fast = Gray(sh.dw, sh.dh, [](int, int) { return 3; }), slow(fast);
      RotateInto(src, fast, sh.dw / 2, angle, sh.dh / 2);
      ReferenceRotate(src, slow, sh.dw / 2, angle, sh.dh / 2);
      EXPECT_TRUE(SamePixels(fast, slow))
          << sh.sw << "x" << sh.sh << " -> " << sh.dw << "x" << sh.dh << " by " << angle;
    }
}

// The bilinear rule, one destination pixel at a time.
void ReferenceBilinear(const TFastBMP& src, TFastBMP& dst) {
  // Dividing by the target size keeps the last sample short of the last source column: 2 to 3
  // pixels gives steps of 10922, ending at 21844 of 32768. The product fits an int for sources up
  // to 65536 pixels on a side.
  const int sx = ((src.Width() - 1) * 32768) / dst.Width(), sy = ((src.Height() - 1) * 32768) / dst.Height();
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      const int X = x * sx, Y = y * sy, fx = X & 32767, fy = Y & 32767;
      const int x0 = X >> 15, y0 = Y >> 15;
      // As sampling stops before the last column or row, the limit takes effect only when a side
      // is one pixel long; there, the pixel is its own neighbour.
      const int x1 = std::min(x0 + 1, src.Width() - 1), y1 = std::min(y0 + 1, src.Height() - 1);
      // The weights of the right-hand pixels are rounded down, and the left-hand ones take what is
      // left, so the four add up to 32768.
      const int e = (fx * (32768 - fy)) >> 15, g = (fx * fy) >> 15;
      Pixel p;
      for (int c = 0; c < 3; ++c)
        p[c] = (At(src, x0, y0)[c] * (32768 - fy - e) + At(src, x1, y0)[c] * e +
                At(src, x0, y1)[c] * (fy - g) + At(src, x1, y1)[c] * g) >>
               15;
      Set(dst, x, y, p);
    }
}

TEST(GeometryEffects, ResizeBilinearFollowsTheRule) {
  struct Shape {
    int sw, sh, dw, dh;
  };
  // The shapes mix growing and shrinking, sometimes in opposite directions. In 40 x 30 to 40 x 31
  // the width stays the same, yet its step is below one pixel, as the rule demands.
  for (Shape sh : {Shape{2, 2, 9, 7}, Shape{17, 13, 5, 4}, Shape{320, 240, 97, 301}, Shape{7, 1, 20, 3},
                   Shape{40, 30, 40, 31}, Shape{3, 50, 60, 2}}) {
    Guarded src(Random(sh.sw, sh.sh, 18));
    TFastBMP fast(sh.dw, sh.dh), slow(sh.dw, sh.dh);
    ResizeBilinear(src.view(), fast);
    ReferenceBilinear(src.view(), slow);
    EXPECT_TRUE(SamePixels(fast, slow)) << sh.sw << "x" << sh.sh << " -> " << sh.dw << "x" << sh.dh;
  }
}

TEST(GeometryEffects, QuarterTurnsOfLargerPicturesFollowTheRule) {
  // Sizes past the copy's blocks, from tightly packed rows, into pictures
  // whose untouched pixels must stay.
  struct Shape {
    int sw, sh, dw, dh;
  };
  // A target smaller than the source makes the offset negative: (40 - 65) / 2 is -12, so an
  // unturned copy starts reading 12 columns in.
  for (Shape sh : {Shape{70, 37, 70, 70}, Shape{37, 70, 70, 70}, Shape{65, 33, 40, 90}, Shape{33, 65, 90, 40},
                   Shape{64, 64, 64, 64}, Shape{71, 45, 71, 45}, Shape{3, 100, 100, 100}})
    for (double angle : {90.0, -90.0, 180.0, 270.0, 0.0, -450.0}) {
      Guarded src(Random(sh.sw, sh.sh, 31));
      // The background changes from pixel to pixel, so background moved to a wrong place shows up,
      // which a flat fill would hide.
      TFastBMP fast = Gray(sh.dw, sh.dh, [](int x, int y) { return (x * 7 + y) & 255; }), slow(fast);
      Guarded dst(fast);
      RotateInto(src.view(), dst.view(), sh.dw / 2, angle, sh.dh / 2);
      ReferenceRotate(src.view(), slow, sh.dw / 2, angle, sh.dh / 2);
      EXPECT_TRUE(dst.GuardsIntact());
      EXPECT_TRUE(SamePixels(dst.view(), slow))
          << sh.sw << "x" << sh.sh << " -> " << sh.dw << "x" << sh.dh << " by " << angle;
    }
}

TEST(GeometryEffects, ResizeBilinearOfLargerPicturesFollowsTheRule) {
  struct Shape {
    int sw, sh, dw, dh;
  };
  // In the last shape the step is 128 * 32768 / 128 = 32768, exactly one pixel, so the result is
  // the source without its last row and column.
  for (Shape sh : {Shape{97, 61, 333, 150}, Shape{333, 150, 97, 61}, Shape{200, 3, 7, 200},
                   Shape{2, 90, 91, 5}, Shape{129, 129, 128, 128}}) {
    Guarded src(Random(sh.sw, sh.sh, 19));
    TFastBMP slow(sh.dw, sh.dh);
    Guarded fast(TFastBMP(sh.dw, sh.dh));
    ResizeBilinear(src.view(), fast.view());
    ReferenceBilinear(src.view(), slow);
    EXPECT_TRUE(fast.GuardsIntact());
    EXPECT_TRUE(SamePixels(fast.view(), slow)) << sh.sw << "x" << sh.sh << " -> " << sh.dw << "x" << sh.dh;
  }
}

// Expected picture from a column map and a row map.
void ExpectMapped(const TFastBMP& dst, const TFastBMP& src, const std::vector<int>& cols,
                  const std::vector<int>& rows) {
  // The sizes are checked first because the loops below index the maps by target position.
  ASSERT_EQ(size_t(dst.Width()), cols.size());
  ASSERT_EQ(size_t(dst.Height()), rows.size());
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x)
      EXPECT_EQ(At(dst, x, y), At(src, cols[x], rows[y])) << x << "," << y;
}

TEST(GeometryEffects, ResizeNearestCases) {
  struct Case {
    int sw, sh, dw, dh;
    std::vector<int> cols, rows;
  };
  // Each map lists the source column or row for every target position. In the 1.5 case source
  // column 0 fills 0 and 1, then column 1 fills 1 and 2, leaving 0, 1, 1. Halving a width of 4
  // steps by two and reads columns 0 and 2.
  const std::vector<Case> cases = {
      {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},  // factor 2: 2 copies each
      {2, 1, 3, 2, {0, 1, 1}, {0, 0}},           // factor 1.5: round(2.0) copies, later wins
      {2, 2, 2, 6, {0, 1}, {0, 0, 0, 1, 1, 1}},  // factor 3: 4 copies, overwritten by the next
      {4, 1, 2, 1, {0, 2}, {0}},                 // 16.16 stepping down
      {3, 3, 2, 2, {0, 1}, {0, 1}},              // step 1.5
      {2, 4, 4, 2, {0, 0, 1, 1}, {0, 2}},        // one factor below 1: stepping both ways
      {1, 1, 3, 2, {0, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    const TFastBMP src = Random(c.sw, c.sh, 11);
    TFastBMP dst(c.dw, c.dh);
    ResizeNearest(src, dst);
    ExpectMapped(dst, src, c.cols, c.rows);
  }
}

TEST(GeometryEffects, ResizeBilinearHandComputed) {
  // Black to white over three pixels: steps of 10922 / 32768.
  const TFastBMP src = Filled(2, 1, [](int x, int) { return x ? Pixel{255, 255, 255} : Pixel{0, 0, 0}; });
  TFastBMP dst(3, 1);
  ResizeBilinear(src, dst);
  EXPECT_EQ(At(dst, 0, 0), (Pixel{0, 0, 0}));
  // 255 * 10922 / 32768 is 84.99 and the shift drops the fraction; two steps give 169.99, so 169.
  // Full white is not reached because the step is divided by the target's width.
  EXPECT_EQ(At(dst, 1, 0), (Pixel{84, 84, 84}));
  EXPECT_EQ(At(dst, 2, 0), (Pixel{169, 169, 169}));

  // 2 x 2 to 4 x 4: step 8192, so (2, 2) sits halfway both ways.
  const TFastBMP corners = Gray(2, 2, [](int x, int y) { return (y * 2 + x) * 60; });
  TFastBMP mid(4, 4);
  ResizeBilinear(corners, mid);
  // fx = fy = 16384: each corner weighs 8192, the mean 90.
  EXPECT_EQ(At(mid, 2, 2)[0], (0 + 60 + 120 + 180) / 4);
  EXPECT_EQ(At(mid, 0, 0)[0], 0);
}

TEST(GeometryEffects, ResizeBilinearSpecialShapes) {
  const TFastBMP tall = Random(1, 3, 12);
  TFastBMP a(3, 5), b(3, 5);
  // The bilinear rule would mix rows here, with a step of 2 * 32768 / 5 = 13107, so a match with
  // nearest shows which path was taken.
  ResizeBilinear(tall, a);
  ResizeNearest(tall, b);
  EXPECT_TRUE(SamePixels(a, b));  // one pixel wide goes to nearest

  const TFastBMP same = Random(5, 4, 13);
  // Equal sizes have to be copied as a special case; the rule's step of 4 * 32768 / 5 = 26214
  // would blur the picture.
  TFastBMP copy(5, 4);
  ResizeBilinear(same, copy);
  EXPECT_TRUE(SamePixels(copy, same));

  // One pixel high: the row below is clamped and carries no weight.
  Guarded flat(Filled(2, 1, [](int x, int) { return x ? Pixel{200, 100, 0} : Pixel{0, 100, 200}; }));
  TFastBMP wide(3, 3);
  ResizeBilinear(flat.view(), wide);
  // The row step is 0, so every target row is the same. At column 1 the right pixel weighs 10922
  // of 32768: 200 gives 66 from the right and 133 from the left, while 100 on both sides stays
  // 100.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(At(wide, 1, y), (Pixel{66, 100, 133}));
}

TEST(GeometryEffects, EmptyPicturesAreLeftAlone) {
  TFastBMP empty, some = Random(3, 3, 1);
  const TFastBMP before(some);
  ResizeNearest(empty, some);
  ResizeBilinear(empty, some);
  RotateInto(empty, some, 1, 90, 1);
  // Here the target is the empty one, and its size of 0 must not reach the division that gives the
  // step.
  ResizeBilinear(some, empty);
  MirrorLeftRight(empty);
  MirrorTopBottom(empty);
  // One comparison at the end covers every call above, since none may write to this picture,
  // whether it is source or target.
  EXPECT_TRUE(SamePixels(some, before));
}

}  // namespace
