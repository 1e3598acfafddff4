/*
 * Checks the old-film overlay against the generated video that OverlayFile finds: its pictures are
 * light, lie two video pictures apart and start again after the last one. Each test opens its own
 * overlays and pulls pictures one call at a time, so what a call returns depends on the calls
 * before it. A null result means no picture, and the tests check for it before they read through
 * the pointer.
 */
#include "editing/effects/old_film_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "editing/effects/pictures.h"
#include "support/fixtures.h"

namespace {

using namespace effects_test;
using effects::OldFilmOverlay;

double MeanGreen(const TFastBMP& b) {
  long sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += At(b, x, y)[1];
  // A picture without pixels would divide 0.0 by 0, so the caller checks the size first.
  return double(sum) / (b.Width() * b.Height());
}

TEST(OldFilmOverlay, GeneratedFileGivesLightPicturesInALoop) {
  OldFilmOverlay overlay;
  ASSERT_TRUE(overlay.Open(OverlayFile())) << overlay.ErrorText();
  EXPECT_TRUE(overlay.IsOpen());
  TFastBMP previous;
  int changes = 0;
  // 4 s at 25 fps is 100 pictures; 80 calls take 160, so it loops.
  for (int i = 0; i < 80; ++i) {
    const TFastBMP* next = overlay.NextOverlay(64, 48);
    ASSERT_TRUE(next) << i;
    const TFastBMP picture = *next;
    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 48);
    EXPECT_GT(MeanGreen(picture), 150) << i;
    if (!previous.IsEmpty() && !SamePixels(previous, picture)) ++changes;
    previous = picture;
  }
  // 80 pictures make 79 neighbouring pairs. At least 71 must differ, which leaves room for 8 equal
  // ones.
  EXPECT_GT(changes, 70);
}

TEST(OldFilmOverlay, AdvancesTwoPicturesPerCall) {
  OldFilmOverlay a, b;
  ASSERT_TRUE(a.Open(OverlayFile()));
  ASSERT_TRUE(b.Open(OverlayFile()));
  auto next = [](OldFilmOverlay& o) {
    const TFastBMP* p = o.NextOverlay(32, 24);
    return p ? *p : TFastBMP();
  };
  const TFastBMP first = next(a), second = next(a);
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  ASSERT_TRUE(a.SeekToStart());
  EXPECT_TRUE(SamePixels(first, next(a)));  // back at the start
  EXPECT_FALSE(SamePixels(first, second));
  EXPECT_TRUE(SamePixels(first, next(b)));  // decoding is repeatable
}

TEST(OldFilmOverlay, UnusableFilesFailWithoutHarm) {
  testsupport::TempDir dir;
  std::mt19937 rng(5);
  {
    // The inner block closes these streams, and so writes out what they buffer, before an overlay
    // opens the files.
    std::ofstream garbage(dir.file("garbage.dat"), std::ios::binary);
    for (int i = 0; i < 50000; ++i) garbage.put(char(rng()));
    std::ofstream empty(dir.file("empty.dat"), std::ios::binary);
    std::ifstream real(OverlayFile(), std::ios::binary);
    std::vector<char> head(30000);
    real.read(head.data(), std::streamsize(head.size()));
    std::ofstream truncated(dir.file("truncated.dat"), std::ios::binary);
    // Writes gcount() bytes, not 30000, so a shorter source adds no zero bytes.
    truncated.write(head.data(), real.gcount());
  }
  for (const char* name : {"missing.dat", "garbage.dat", "empty.dat", "truncated.dat"}) {
    OldFilmOverlay overlay;
    // Either result of Open is accepted here. A refusal must leave an error text and give no
    // pictures; an opened file may still run out of them.
    const bool opened = overlay.Open(dir.file(name));
    if (!opened) {
      EXPECT_FALSE(overlay.ErrorText().empty()) << name;
    }
    for (int i = 0; i < 10; ++i) {
      const TFastBMP* picture = overlay.NextOverlay(16, 12);
      const bool got = picture != nullptr;
      if (got) {
        EXPECT_EQ(picture->Width(), 16) << name;
      }
      if (!opened) {
        EXPECT_FALSE(got) << name;
      }
    }
  }
}

TEST(OldFilmOverlay, ClosedOrBadSizesGiveNothing) {
  OldFilmOverlay overlay;
  EXPECT_FALSE(overlay.NextOverlay(16, 16));
  ASSERT_TRUE(overlay.Open(OverlayFile()));
  EXPECT_FALSE(overlay.NextOverlay(0, 16));
  overlay.Close();
  EXPECT_FALSE(overlay.IsOpen());
  EXPECT_FALSE(overlay.NextOverlay(16, 16));
}

}  // namespace
