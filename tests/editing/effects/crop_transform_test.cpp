/*
 * Checks the transform that mirrors a picture, turns it and fits it back into its own frame, all
 * in place. Simple cases are compared with plain mirrors and hand-derived pixels. The broad test
 * then runs many sizes, angles and mirror settings against a slow reference that does the same
 * steps one pixel at a time. Guarded pictures show whether a write left the picture.
 */
#include "editing/effects/crop_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editing/effects/geometry_effects.h"
#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;
using namespace effects;

TEST(CropTransform, FlipsAndHalfTurnsKeepThePicture) {
  const TFastBMP src = Random(6, 4, 21);
  TFastBMP both(src);
  MirrorLeftRight(both);
  MirrorTopBottom(both);
  TFastBMP lr(src);
  MirrorLeftRight(lr);
  struct Case {
    bool h, v;
    int rotation;
    const TFastBMP& expected;
  };
  // A half turn equals both mirrors here because the sides are even, and both mirrors followed by
  // a half turn cancel out to the source.
  for (const Case& c : {Case{false, false, 0, src}, Case{true, false, 0, lr}, Case{true, true, 0, both},
                        Case{false, false, 180, both}, Case{false, false, -180, both},
                        Case{false, false, 360, src}, Case{true, true, 180, src}}) {
    TFastBMP b(src);
    ApplyCropTransform(b, c.h, c.v, c.rotation);
    EXPECT_TRUE(SamePixels(b, c.expected)) << c.h << c.v << " " << c.rotation;
  }
}

TEST(CropTransform, QuarterTurnIsFittedIntoTheFrameOnBlack) {
  // 4 x 2: turned in a 4 x 4 square, scaled to 2 x 2, centred at x 1.
  const TFastBMP src = Random(4, 2, 22);
  // The frame works directly on these bytes, so the buffer has to outlive it, and the result must
  // keep the frame's size and stride.
  std::vector<uint8_t> buffer(size_t(TFastBMP::StrideFor(4)) * 2);
  TFastBMP frame(buffer.data(), 4, 2, TFastBMP::StrideFor(4));  // as the encoder hands it over
  src.Draw(frame, 0, 0);
  ApplyCropTransform(frame, false, false, 90);
  ASSERT_EQ(frame.Width(), 4);
  ASSERT_EQ(frame.Height(), 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(At(frame, 0, y), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(frame, 3, y), (Pixel{0, 0, 0}));
  }
  // The square's top-left is black (outside the turned picture); its next
  // sample lies halfway between square columns 1 and 2: source (0, 1) and (0, 0).
  EXPECT_EQ(At(frame, 1, 0), (Pixel{0, 0, 0}));
  const Pixel a = At(src, 0, 1), b = At(src, 0, 0);
  // The sampling step is 3 * 32768 / 2 = 49152, or one and a half columns. Both neighbours
  // therefore weigh 16384 of 32768, which is their sum shifted right by one.
  EXPECT_EQ(At(frame, 2, 0), (Pixel{(a[0] + b[0]) >> 1, (a[1] + b[1]) >> 1, (a[2] + b[2]) >> 1}));

  // A tall picture gets its bars above and below.
  TFastBMP tall = Random(2, 4, 23);
  ApplyCropTransform(tall, false, false, -90);
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(At(tall, x, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(tall, x, 3), (Pixel{0, 0, 0}));
  }
}

TEST(CropTransform, TinyPicturesSurvive) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}}) {
    // With a side of 1 the fitted picture is a single pixel. The second call works on the output
    // of the first, and the check is on the guards, not on the colours.
    Guarded g(Random(w, h, 24));
    ApplyCropTransform(g.view(), true, true, 90);
    ApplyCropTransform(g.view(), false, false, 270);
    EXPECT_TRUE(g.GuardsIntact()) << w << "x" << h;
  }
}

// The transform written out step by step, one pixel at a time: mirrors, the
// turn into a black square (or a black picture of the frame's size), the
// bilinear rule down to the short side, centred on black.
TFastBMP ReferenceTransform(const TFastBMP& src, bool fh, bool fv, int rotation) {
  const int w = src.Width(), h = src.Height();
  // Mirroring comes before turning; for a quarter turn with one mirror, swapping the two steps
  // would give a different picture.
  TFastBMP m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(m, x, y, At(src, fh ? w - 1 - x : x, fv ? h - 1 - y : y));
  if (rotation == 0) return m;
  // Pixels that find no source keep what dst held, so dst must start black, as a newly sized
  // TFastBMP does.
  auto turn = [&](TFastBMP& dst, int cx, int cy) {
    // The angle is negated because the loop goes from each destination pixel back to its source
    // pixel.
    const double a = -rotation * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        // Doubled coordinates put pixel centres on odd whole numbers, so no halves arise at
        // quarter turns: with cx 2, column 3 gives 3, then (3 - 1) / 2 = 1, and cx + 1 is column 3
        // again. Rounding also removes the tiny error left by the cosine of 90 degrees.
        const double mx = 2 * x - 2 * cx + 1, my = 2 * y - 2 * cy + 1;
        const int t = (int(std::nearbyint(c * mx - s * my)) - 1) / 2;
        const int u = (int(std::nearbyint(s * mx + c * my)) - 1) / 2;
        const int sx = cx + t - (dst.Width() - w) / 2, sy = cy + u - (dst.Height() - h) / 2;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) Set(dst, x, y, At(m, sx, sy));
      }
  };
  TFastBMP result(w, h);
  // Half and full turns keep the frame's shape and need no scaling. On an odd side the centre w /
  // 2 is cut down, so a half turn of width 7 reads column 5 - x and leaves column 6 black.
  if (rotation % 180 == 0) {
    turn(result, w / 2, h / 2);
    return result;
  }
  const int big = std::max(w, h), small = std::min(w, h);
  TFastBMP square(big, big);
  turn(square, big / 2, big / 2);
  TFastBMP fitted(small, small);
  // Equal sides are copied, because the step below would be less than one pixel even without a
  // change of size: 8 * 32768 / 9 = 29127 for a side of 9.
  if (big == small) {
    fitted = square;
  } else {
    // Positions carry 15 fraction bits. For 70 x 37 the step is 69 * 32768 / 37 = 61107, about
    // 1.86 source pixels.
    const int st = ((big - 1) * 32768) / small;
    for (int y = 0; y < small; ++y)
      for (int x = 0; x < small; ++x) {
        const int X = x * st, Y = y * st, fx = X & 32767, fy = Y & 32767;
        const int x0 = X >> 15, y0 = Y >> 15, x1 = std::min(x0 + 1, big - 1), y1 = std::min(y0 + 1, big - 1);
        // The four weights add up to exactly 32768 whatever these two shifts drop, so an area of
        // one colour keeps its value.
        const int e = (fx * (32768 - fy)) >> 15, g = (fx * fy) >> 15;
        Pixel p;
        for (int c = 0; c < 3; ++c)
          p[c] = (At(square, x0, y0)[c] * (32768 - fy - e) + At(square, x1, y0)[c] * e +
                  At(square, x0, y1)[c] * (fy - g) + At(square, x1, y1)[c] * g) >>
                 15;
        Set(fitted, x, y, p);
      }
  }
  // An odd remainder goes to the right or the bottom: in 70 x 37 the picture starts at column 16
  // and leaves 17 black columns after it.
  for (int y = 0; y < small; ++y)
    for (int x = 0; x < small; ++x)
      Set(result, x + (h < w ? (w - h) / 2 : 0), y + (h < w ? 0 : (h - w) / 2), At(fitted, x, y));
  return result;
}

TEST(CropTransform, EveryTurnAndMirrorFollowsTheSteps) {
  for (auto [w, h] : {std::pair{4, 2},
                      {2, 4},
                      {7, 3},
                      {3, 8},
                      {9, 9},
                      {6, 6},
                      {70, 37},
                      {37, 70},
                      {65, 64},
                      {64, 65},
                      {2, 1},
                      {1, 2},
                      {5, 4}})
    for (int rotation : {90, -90, 180, -180, 270, 360, 450, -270, 540})
      for (int flips = 0; flips < 4; ++flips) {
        // The two low bits of flips stand for the two mirrors, so the values 0 to 3 cover every
        // combination.
        const bool fh = flips & 1, fv = flips & 2;
        const TFastBMP src = Random(w, h, unsigned(w * 131 + h));
        // The transform overwrites its input, so src is kept apart for the reference.
        Guarded g(src);
        ApplyCropTransform(g.view(), fh, fv, rotation);
        EXPECT_TRUE(g.GuardsIntact());
        EXPECT_TRUE(SamePixels(g.view(), ReferenceTransform(src, fh, fv, rotation)))
            << w << "x" << h << " by " << rotation << " flips " << flips;
      }
}

}  // namespace
