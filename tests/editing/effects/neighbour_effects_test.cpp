#include "editing/effects/neighbour_effects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;
using namespace effects;

// Literal walks of the rules, one channel value at a time through clamped
// coordinates, reading the picture as it is at each step.
class Walk {
 public:
  explicit Walk(TFastBMP& b) : b_(b), w_(b.Width()), h_(b.Height()) {}
  uint8_t& at(int x, int y, int c) {
    return b_.Row(std::clamp(y, 0, h_ - 1))[std::clamp(x, 0, w_ - 1) * 3 + c];
  }
  template <class F>
  void Each(F f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        for (int c = 0; c < 3; ++c) f(x, y, c);
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  TFastBMP& b_;
  int w_, h_;
};

void ReferenceBlur(TFastBMP& b, int passes) {
  Walk p(b);
  for (int d = passes; d >= 1; --d)
    p.Each([&](int x, int y, int c) {
      p.at(x, y, c) = uint8_t(
          (p.at(x - d, y - d, c) + p.at(x + d, y - d, c) + p.at(x - d, y + d, c) + p.at(x + d, y + d, c)) >>
          2);
    });
}

void ReferenceSharpen(TFastBMP& b, int d) {
  Walk p(b);
  p.Each([&](int x, int y, int c) {
    int others = 0;
    for (int dy : {-d, 0, d})
      for (int dx : {-d, 0, d})
        if (dx || dy) others += p.at(x + dx, y + dy, c);
    p.at(x, y, c) = uint8_t(std::clamp((256 * p.at(x, y, c) - 16 * others) / 128, 0, 255));
  });
}

void ReferenceEmboss(TFastBMP& b) {
  Walk p(b);
  const TFastBMP last_row_before = b;  // what the last row reads
  p.Each([&](int x, int y, int c) {
    int n;
    if (y < p.h() - 2)
      n = p.at(x + 1, y + 1, c);
    else if (y == p.h() - 2)
      n = p.at(1, p.h() - 1, c);
    else
      n = last_row_before.Row(p.h() - 1)[std::min(1, p.w() - 1) * 3 + c];
    p.at(x, y, c) = uint8_t(((255 - n) + p.at(x, y, c)) >> 1);
  });
}

void ReferenceMosaic(TFastBMP& b, int bw, int bh) {
  const TFastBMP original = b;
  Walk p(b);
  p.Each([&](int x, int y, int c) {
    const int left = x / bw * bw, top = y / bh * bh;
    const int sx = std::min(p.w() - 1, left + bw / 2 + bw % 2);
    const int sy = std::min(p.h() - 1, top + bh / 2 + bh % 2);
    p.at(x, y, c) = original.Row(sy)[sx * 3 + c];
  });
}

const std::vector<std::pair<int, int>> kSizes = {{1, 1}, {1, 9}, {9, 1}, {2, 2},  {3, 2},
                                                 {2, 5}, {5, 7}, {8, 8}, {17, 9}, {64, 33}};

// Each routine against its literal walk, on pictures of many shapes viewed
// tightly inside guard bytes: a read outside the picture would see the
// guard and change the result, a write outside it would change the guard.
template <class Fast, class Slow>
void ExpectSameAsWalk(const char* name, Fast fast, Slow slow) {
  unsigned seed = 1;
  for (auto [w, h] : kSizes) {
    const TFastBMP original = Random(w, h, seed++);
    TFastBMP expected(original);
    slow(expected);
    Guarded guarded(original);
    fast(guarded.view());
    EXPECT_TRUE(SamePixels(guarded.view(), expected)) << name << " " << w << "x" << h;
    EXPECT_TRUE(guarded.GuardsIntact()) << name << " " << w << "x" << h;
  }
}

TEST(NeighbourEffects, BlurMatchesTheInPlaceWalk) {
  for (int passes : {1, 2, 3, 6}) {
    ExpectSameAsWalk(
        "blur", [&](TFastBMP& b) { Blur(b, passes); }, [&](TFastBMP& b) { ReferenceBlur(b, passes); });
  }
}

TEST(NeighbourEffects, SharpenMatchesTheInPlaceWalk) {
  for (int d : {1, 2, 3, 5, 40}) {
    ExpectSameAsWalk(
        "sharpen", [&](TFastBMP& b) { Sharpen(b, d); }, [&](TFastBMP& b) { ReferenceSharpen(b, d); });
  }
}

TEST(NeighbourEffects, EmbossMatchesTheWalk) {
  ExpectSameAsWalk(
      "emboss", [](TFastBMP& b) { Emboss(b); }, [](TFastBMP& b) { ReferenceEmboss(b); });
}

TEST(NeighbourEffects, MosaicMatchesTheBlocks) {
  for (auto [bw, bh] : {std::pair{1, 1}, {2, 3}, {3, 2}, {5, 5}, {20, 20}, {100, 1}}) {
    ExpectSameAsWalk(
        "mosaic", [&](TFastBMP& b) { Mosaic(b, bw, bh); }, [&](TFastBMP& b) { ReferenceMosaic(b, bw, bh); });
  }
}

TEST(NeighbourEffects, OnePixelPictureKeepsBlurSharpenMosaic) {
  // Every clamped neighbour is the pixel itself.
  const TFastBMP one = Filled(1, 1, [](int, int) { return Pixel{12, 130, 250}; });
  TFastBMP b(one), s(one), m(one), e(one);
  Blur(b, 2);
  Sharpen(s, 3);
  Mosaic(m, 20, 20);
  Emboss(e);
  EXPECT_TRUE(SamePixels(b, one));
  EXPECT_TRUE(SamePixels(s, one));
  EXPECT_TRUE(SamePixels(m, one));
  EXPECT_EQ(At(e, 0, 0), (Pixel{127, 127, 127}));
}

TEST(NeighbourEffects, MosaicFiftyWideGivesBlocksOf20_20_10) {
  TFastBMP b = Filled(50, 3, [](int x, int y) { return Pixel{x, y, 7}; });
  Mosaic(b, 20, 20);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 50; ++x) {
      // Row: 0 + 10 clamped to 2; columns 10, 30 and 50 clamped to 49.
      const int column = x < 20 ? 10 : x < 40 ? 30 : 49;
      EXPECT_EQ(At(b, x, y), (Pixel{column, 2, 7})) << x << "," << y;
    }
}

TEST(NeighbourEffects, SharpenHandComputed) {
  // 3 x 3 gray with a bright centre, distance 1: the centre is the first
  // pixel whose left neighbour was already changed.
  TFastBMP b = Gray(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 100 : 10; });
  Sharpen(b, 1);
  // (0,0): centre 10, others 10,10,10,10,10,10,10,100 -> (2560 - 16 * 170) / 128 = -1 -> 0.
  EXPECT_EQ(At(b, 0, 0)[0], 0);
  // The rest of the walk is checked against the literal walk above.
}

TEST(NeighbourEffects, EmbossLastTwoRowsUseColumnOneOfTheLastRow) {
  TFastBMP b = Gray(4, 3, [](int x, int y) { return y == 2 && x == 1 ? 55 : 100 + x; });
  Emboss(b);
  // Row 0 reads row 1 one column right (last column clamps).
  EXPECT_EQ(At(b, 0, 0)[0], ((255 - 101) + 100) >> 1);
  EXPECT_EQ(At(b, 3, 0)[0], ((255 - 103) + 103) >> 1);
  // Rows 1 and 2 all read the original (1, 2) = 55.
  for (int y = 1; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int v = y == 2 && x == 1 ? 55 : 100 + x;
      EXPECT_EQ(At(b, x, y)[0], ((255 - 55) + v) >> 1) << x << "," << y;
    }
}

TEST(NeighbourEffects, NonPositiveSettingsChangeNothing) {
  const TFastBMP original = Random(6, 5, 3);
  TFastBMP b(original);
  Blur(b, 0);
  Sharpen(b, 0);
  Mosaic(b, 0, 20);
  Mosaic(b, 20, -1);
  EXPECT_TRUE(SamePixels(b, original));
}

}  // namespace
