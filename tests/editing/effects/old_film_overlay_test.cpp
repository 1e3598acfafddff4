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
    TFastBMP picture;
    ASSERT_TRUE(overlay.NextOverlay(64, 48, picture)) << i;
    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 48);
    EXPECT_GT(MeanGreen(picture), 150) << i;
    if (!previous.IsEmpty() && !SamePixels(previous, picture)) ++changes;
    previous = picture;
  }
  EXPECT_GT(changes, 70);
}

TEST(OldFilmOverlay, AdvancesTwoPicturesPerCall) {
  OldFilmOverlay a, b;
  ASSERT_TRUE(a.Open(OverlayFile()));
  ASSERT_TRUE(b.Open(OverlayFile()));
  TFastBMP first, second, again;
  ASSERT_TRUE(a.NextOverlay(32, 24, first));
  ASSERT_TRUE(a.NextOverlay(32, 24, second));
  ASSERT_TRUE(a.SeekToStart());
  ASSERT_TRUE(a.NextOverlay(32, 24, again));
  EXPECT_TRUE(SamePixels(first, again));  // back at the start
  EXPECT_FALSE(SamePixels(first, second));
  ASSERT_TRUE(b.NextOverlay(32, 24, again));
  EXPECT_TRUE(SamePixels(first, again));  // decoding is repeatable
}

TEST(OldFilmOverlay, UnusableFilesFailWithoutHarm) {
  testsupport::TempDir dir;
  std::mt19937 rng(5);
  {
    std::ofstream garbage(dir.file("garbage.dat"), std::ios::binary);
    for (int i = 0; i < 50000; ++i) garbage.put(char(rng()));
    std::ofstream empty(dir.file("empty.dat"), std::ios::binary);
    std::ifstream real(OverlayFile(), std::ios::binary);
    std::vector<char> head(30000);
    real.read(head.data(), std::streamsize(head.size()));
    std::ofstream truncated(dir.file("truncated.dat"), std::ios::binary);
    truncated.write(head.data(), real.gcount());
  }
  for (const char* name : {"missing.dat", "garbage.dat", "empty.dat", "truncated.dat"}) {
    OldFilmOverlay overlay;
    const bool opened = overlay.Open(dir.file(name));
    if (!opened) {
      EXPECT_FALSE(overlay.ErrorText().empty()) << name;
    }
    TFastBMP picture = Gray(3, 3, [](int, int) { return 9; });
    for (int i = 0; i < 10; ++i) {
      const bool got = overlay.NextOverlay(16, 12, picture);
      if (!got) {
        EXPECT_EQ(picture.Width(), 3) << name;  // untouched
      }
      if (!opened) {
        EXPECT_FALSE(got) << name;
      }
    }
  }
}

TEST(OldFilmOverlay, ClosedOrBadSizesGiveNothing) {
  OldFilmOverlay overlay;
  TFastBMP picture;
  EXPECT_FALSE(overlay.NextOverlay(16, 16, picture));
  ASSERT_TRUE(overlay.Open(OverlayFile()));
  EXPECT_FALSE(overlay.NextOverlay(0, 16, picture));
  overlay.Close();
  EXPECT_FALSE(overlay.IsOpen());
  EXPECT_FALSE(overlay.NextOverlay(16, 16, picture));
}

}  // namespace
