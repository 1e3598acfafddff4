/*
 * Checks the two readers of a finished option string: one cuts it down to its rate options as
 * text, the other turns them into numbers. Both get the same full sample first, then short strings
 * with repeated, missing or unreadable values.
 */
#include <gtest/gtest.h>

#include "conversion/rate_options.h"

namespace {

const char* kBuilt =
    " -b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264"
    " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=640:360\"";

TEST(RateOptions, KeepsTheFirstOfEachInOrder) {
  EXPECT_EQ(conversion::KeepRateOptions(kBuilt), "-b:v 1500k -b:a 128k -ar 44100 -r 25 ");
  // The result's order is fixed, not the input's: -r comes first here but last in the result, and
  // the second -b:a is dropped.
  EXPECT_EQ(conversion::KeepRateOptions(" -r 30 -b:a 96k -b:a 64k"), "-b:a 96k -r 30 ");
  EXPECT_EQ(conversion::KeepRateOptions(" -ar 8000"), "-ar 8000");  // value at the very end
  EXPECT_EQ(conversion::KeepRateOptions(" -vol 256 -sn"), "");
}

TEST(RateOptions, ParsesTheRates) {
  conversion::RateOptions r = conversion::ParseRateOptions(kBuilt);
  EXPECT_EQ(r.VideoBitrate, 1500);
  EXPECT_EQ(r.AudioBitrate, 128);
  EXPECT_EQ(r.Channels, 2);
  EXPECT_EQ(r.SampleRate, 44100);
  EXPECT_DOUBLE_EQ(r.FrameRate, 25);

  r = conversion::ParseRateOptions(" -qscale 4  -b:a 12.2k -ac 1 -ar 8000 -r 23.976");
  EXPECT_EQ(r.VideoBitrate, 0);
  EXPECT_EQ(r.AudioBitrate, 0);  // not a whole number of kilobits
  EXPECT_EQ(r.Channels, 1);
  EXPECT_EQ(r.SampleRate, 8000);
  EXPECT_DOUBLE_EQ(r.FrameRate, 23.976);

  // A fraction and a unit without digits both count as unreadable and leave 0, the same as a
  // missing option.
  r = conversion::ParseRateOptions(" -r 15000/1001 -b:v k");
  EXPECT_DOUBLE_EQ(r.FrameRate, 0);
  EXPECT_EQ(r.VideoBitrate, 0);
}

}  // namespace
