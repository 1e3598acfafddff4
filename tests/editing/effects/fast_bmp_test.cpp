/*
 * Checks the picture class that the effects work on: three bytes per pixel in the order blue,
 * green, red, rows from top to bottom, each padded to a multiple of four bytes. The tests follow
 * pixels in from a QImage or a raw buffer, through copies, views and drawing, and back out.
 * Ownership is the main rule: a copy has its own pixels, while a view writes into memory that
 * belongs to someone else and must outlive it.
 */
#include "editing/effects/fast_bmp.h"

#include <gtest/gtest.h>

#include <QImage>

#include "editing/effects/pictures.h"

namespace {

using namespace effects_test;

TEST(FastBmp, BlankPictureIsBlackWithAlignedRowsTopDown) {
  for (int w : {1, 2, 3, 4, 5, 7}) {
    TFastBMP b(w, 3);
    // Width 5 needs 15 bytes and gets 16; width 7 needs 21 and gets 24; width 4 needs no padding.
    EXPECT_EQ(b.Stride(), (w * 3 + 3) & ~3) << w;
    EXPECT_EQ(b.Stride() % 4, 0);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(b.Row(y), b.Row(0) + y * b.Stride());
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Row(y)) % 4, 0u);
      EXPECT_EQ(b.Rows()[y], b.Row(y));
      for (int x = 0; x < w; ++x) EXPECT_EQ(At(b, x, y), (Pixel{0, 0, 0}));
    }
  }
  // A zero or negative size gives an empty picture instead of an allocation.
  EXPECT_TRUE(TFastBMP(0, 5).IsEmpty());
  EXPECT_TRUE(TFastBMP(-3, 5).IsEmpty());
}

TEST(FastBmp, FromImageStoresBlueGreenRed) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(Qt::black);
  image.setPixel(0, 0, qRgb(10, 20, 30));
  image.setPixel(2, 1, qRgb(200, 100, 50));
  const TFastBMP b(image);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(At(b, 0, 0), (Pixel{30, 20, 10}));
  EXPECT_EQ(At(b, 2, 1), (Pixel{50, 100, 200}));
  EXPECT_TRUE(TFastBMP(QImage()).IsEmpty());
  // And back: ToImage gives the same colours.
  EXPECT_EQ(b.ToImage().pixel(2, 1), qRgb(200, 100, 50));
}

TEST(FastBmp, CopyIsDeepAndViewIsNot) {
  TFastBMP a = Random(5, 4, 1);
  TFastBMP copy(a);
  Set(copy, 1, 1, {1, 2, 3});
  EXPECT_NE(At(a, 1, 1), At(copy, 1, 1));

  // The encoder's hook layout: stride (w * 3 + 3) & ~3, top-down.
  const int w = 5, h = 3, stride = (w * 3 + 3) & ~3;
  // The fill value 7 marks bytes that were not written, which the check on frame[0] uses further
  // down.
  std::vector<uint8_t> frame(size_t(stride) * h, 7);
  TFastBMP view(frame.data(), w, h, stride);
  EXPECT_FALSE(view.OwnsPixels());
  EXPECT_EQ(view.Row(2), frame.data() + 2 * stride);
  Set(view, 4, 2, {9, 8, 7});
  // Pixel 4 starts at byte 4 * 3 = 12 of its row, so its third channel is byte 14.
  EXPECT_EQ(frame[2 * stride + 12], 9);
  EXPECT_EQ(frame[2 * stride + 14], 7);
  // A copy of a view owns its pixels.
  TFastBMP owned(view);
  EXPECT_TRUE(owned.OwnsPixels());
  // This write must stay in the copy; the buffer still holds its fill value.
  Set(owned, 0, 0, {1, 1, 1});
  EXPECT_EQ(frame[0], 7);
  // A view over too short rows is refused.
  EXPECT_TRUE(TFastBMP(frame.data(), w, h, w * 3 - 1).IsEmpty());
}

TEST(FastBmp, ViewOfBgrImageSharesItsPixels) {
  // This format has the same byte order as TFastBMP, so the pixels can be shared without
  // conversion.
  QImage image(4, 2, QImage::Format_BGR888);
  image.fill(Qt::black);
  TFastBMP view = TFastBMP::ViewOf(image);
  ASSERT_EQ(view.Width(), 4);
  Set(view, 3, 1, {0, 0, 255});
  EXPECT_EQ(image.pixel(3, 1), qRgb(255, 0, 0));
  // Four bytes per pixel do not fit the three-byte layout, so the result is empty rather than a
  // converted copy.
  QImage other(4, 2, QImage::Format_RGB32);
  EXPECT_TRUE(TFastBMP::ViewOf(other).IsEmpty());
}

TEST(FastBmp, DrawCopiesAndClipsToTheTarget) {
  const TFastBMP src = Filled(3, 2, [](int x, int y) { return Pixel{x, y, 100}; });
  struct Case {
    int x, y;
  };
  // The positions cover a full fit, clipping at the right, clipping at the left and top, a single
  // corner pixel at (3, 2), and two places that only touch an edge.
  for (Case c : {Case{0, 0}, Case{2, 1}, Case{-2, -1}, Case{3, 2}, Case{4, 0}, Case{-3, 0}}) {
    TFastBMP target = Gray(4, 3, [](int, int) { return 50; });
    src.Draw(target, c.x, c.y);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const int sx = x - c.x, sy = y - c.y;
        const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
        EXPECT_EQ(At(target, x, y), inside ? At(src, sx, sy) : (Pixel{50, 50, 50}))
            << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

TEST(FastBmp, DrawOntoImagesOfSeveralFormats) {
  const TFastBMP src = Filled(2, 2, [](int x, int y) { return Pixel{10 + x, 20 + y, 30}; });
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                           QImage::Format_BGR888, QImage::Format_RGB16}) {
    QImage target(3, 3, f);
    target.fill(Qt::white);
    src.Draw(target, 1, 1);
    EXPECT_EQ(target.format(), f);
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255)) << f;
    if (f != QImage::Format_RGB16) {  // 16-bit loses the low bits
      EXPECT_EQ(target.pixel(1, 1), qRgb(30, 20, 10)) << f;
      // Source pixel (1, 1) lands at (2, 2) and holds blue 11, green 21, red 30, which qRgb takes
      // in reverse order.
      EXPECT_EQ(target.pixel(2, 2), qRgb(30, 21, 11)) << f;
    }
  }
}

TEST(FastBmp, ResizeMembersFillTheTarget) {
  const TFastBMP src = Random(4, 4, 3);
  TFastBMP big(8, 8), small(2, 2);
  src.ResizeNearestInto(big);
  // Doubling makes two copies of each pixel, so the last target pixel comes from the last source
  // pixel.
  EXPECT_EQ(At(big, 7, 7), At(src, 3, 3));
  src.ResizeBilinearInto(small);
  // Sampling starts at position 0 with no fraction, so the first pixel comes through unmixed.
  EXPECT_EQ(At(small, 0, 0), At(src, 0, 0));
}

}  // namespace
