// Under a decimal-comma locale, option strings, filter graphs and the
// engine's descriptions keep their decimal point.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "encoder_test_support.h"
#include "engine/ff_decoder.h"
#include "engine/number_text.h"
#include "support/locale_scope.h"

namespace {

TEST(NumberText, IgnoresTheLocale) {
  testsupport::LocaleScope german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << testsupport::kNoGermanLocale;
  char probe[16];
  // Proves that the C library itself now prints a comma; otherwise the cases below could pass
  // without testing anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is in force

  // The second argument counts decimals in FixedText, so 0.25 with 6 gives "0.250000". In
  // GeneralText it counts significant digits: 30000/1001 is 29.97003 and gives "29.97", while 25
  // gets no padding. Negative zero loses its sign.
  struct Case {
    std::string got, want;
  } cases[] = {
      {engine::NumberText(0.5), "0.5"},
      {engine::NumberText(128 / 256.0), "0.5"},
      {engine::NumberText(44100), "44100"},
      {engine::NumberText(-0.0), "0"},
      {engine::FixedText(1234.5, 2), "1234.50"},
      {engine::FixedText(0.25, 6), "0.250000"},
      {engine::GeneralText(30000 / 1001.0, 4), "29.97"},
      {engine::GeneralText(25, 4), "25"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  double v = 0;
  EXPECT_TRUE(engine::ParseDouble("1.5", v));
  EXPECT_EQ(v, 1.5);
  EXPECT_TRUE(engine::ParseDouble("+2e3", v));
  EXPECT_EQ(v, 2000);
  // The whole text must be a number with a point: a comma, trailing letters, a leading space or a
  // lone sign is refused, even though "1,5" is a valid number in this locale.
  for (const char* bad : {"1,5", "", "1.5x", " 1", "+"}) EXPECT_FALSE(engine::ParseDouble(bad, v)) << bad;
}

TEST(NumberText, ConversionAndDescriptionUnderADecimalCommaLocale) {
  testsupport::LocaleScope german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << testsupport::kNoGermanLocale;
  testsupport::TempDir dir;
  // Half the volume: the filter graph holds "volume=0.5", which a comma breaks.
  std::string out = dir.file("half.mp4");
  // Volume counts in 256ths, so 128 becomes 128 / 256 = 0.5 in the graph.
  enctest::Terminated t = enctest::Convert(testsupport::Fixture("av.mp4"), "", out,
                                           " -vol 128 -aspect 1.5 -c:v mpeg4 -c:a aac -t 1");
  EXPECT_TRUE(t.finished) << t.error;
  EXPECT_FALSE(t.failed) << t.error;
  enctest::ProbeResult p = enctest::Probe(out);
  ASSERT_TRUE(p.ok);
  EXPECT_NE(p.First("audio"), nullptr);

  engine::TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(testsupport::Fixture("av.mp4")));
  const std::string& info = d.MediaInfoText();
  // Both patterns insist on a point, with two decimals for the size and six for the start, so
  // "1,50 MB" would not match.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(File Size: \d+\.\d\d [KMG]B)"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(start: \d+\.\d{6}, bitrate)"))) << info;
}

}  // namespace
