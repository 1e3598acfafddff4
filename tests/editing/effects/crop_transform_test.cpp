#include "editing/effects/crop_transform.h"

#include <gtest/gtest.h>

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
    Guarded g(Random(w, h, 24));
    ApplyCropTransform(g.view(), true, true, 90);
    ApplyCropTransform(g.view(), false, false, 270);
    EXPECT_TRUE(g.GuardsIntact()) << w << "x" << h;
  }
}

}  // namespace
