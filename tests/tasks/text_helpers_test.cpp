/*
 * Checks the three formatters by table: clock text, short decimals and file sizes. EXPECT_EQ lets
 * the remaining rows run after a failure, and the streamed input tells which row failed.
 */
#include "tasks/text_helpers.h"

#include <gtest/gtest.h>

using namespace tasks;

// Part seconds are cut, not rounded: 61.5 s reads 00:01:01. Hours run on past two digits.
TEST(ClockText, SplitsMicroseconds) {
  struct {
    int64_t us;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},          {999999, "00:00:00"},     {1000000, "00:00:01"},       {61500000, "00:01:01"},
      {3600000000, "01:00:00"}, {3599999999, "00:59:59"}, {360000000000, "100:00:00"}, {1, "00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(ClockText(c.us), c.text) << c.us;
}

// 15 significant digits with trailing zeros dropped: 30000/1001 rounds to 29.9700299700300 and
// prints as 29.97002997003.
TEST(FloatText, PointWhateverTheNumber) {
  struct {
    double v;
    const char* text;
  } cases[] = {{25, "25"},
               {-1, "-1"},
               {0, "0"},
               {1.5, "1.5"},
               {16.0 / 9.0, "1.77777777777778"},
               {4.0 / 3.0, "1.33333333333333"},
               {30000.0 / 1001.0, "29.97002997003"},
               {128, "128"}};
  for (const auto& c : cases) EXPECT_EQ(FloatText(c.v), c.text) << c.v;
}

TEST(OutputSizeEstimate, MegabytesAndGigabytes) {
  struct {
    int64_t length, v, a, sv, sa;
    const char* text;
  } cases[] = {
      {90000000, 1500000, 128000, 0, 0, "18 MB"},   // 90 s x 203.5 kB/s = 18.3 MB
      {90000000, -1, -1, 1000000, 64000, "12 MB"},  // the source's rates stand in
      {0, 1500000, 128000, 0, 0, "0 MB"},
      {3600000000, 2000000, 192000, 0, 0, "986 MB"},  // 3600 s x 274 kB/s
      {3650000000, 2000000, 192000, 0, 0, "1.0 GB"},  // 1000.1 MB
      {7200000000, 8000000, 0, 0, 0, "7.2 GB"},
      {1000000, 4000000, 0, 0, 0, "0 MB"},  // 0.5 MB: halves go to the even side
      {3000000, 4000000, 0, 0, 0, "2 MB"},  // 1.5 MB
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputSizeEstimate(c.length, c.v, c.a, c.sv, c.sa), c.text) << c.length;
}
