// The join lays every part's picture and sound on one timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "encoder_test_support.h"
#include "support/av_marks.h"

namespace {

using testsupport::AvMarks;

struct JoinCase {
  const char* name;
  const char* options;
  // A copied stream cannot be cut inside a frame: its decoder starts cold
  // at the join and fades in over a few samples.
  double max_join_silence;  // seconds
};

class EncoderJoinTimeline : public ::testing::TestWithParam<JoinCase> {};

// Three 2 s parts made by the ffmpeg tool, each with a flash and a beep at
// 1.0 s: AAC priming and padding in every part, which a plain packet copy
// turns into silence and a growing lag at each join.
TEST_P(EncoderJoinTimeline, KeepsEveryPartInSyncWithoutGaps) {
  const JoinCase c = GetParam();
  testsupport::TempDir dir;
  std::vector<std::string> parts;
  for (int i = 0; i < 3; ++i) {
    parts.push_back(dir.file("part" + std::to_string(i) + ".mp4"));
    ASSERT_TRUE(testsupport::MakeMarkedSource(parts.back(), 2.0, "25", "160x120", "-c:v libx264 -c:a aac",
                                              true, true));
  }
  enctest::Recorder rec;
  engine::TFFEncoder enc(&rec);
  const int t = enc.AddTask(parts[0], {""});
  ASSERT_GE(t, 0);
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(enc.AddInput(t, parts[size_t(i)], {""}));
  const std::string out = dir.file("joined.mp4");
  engine::TOutputOptions o;
  o.FileName = out, o.Options = c.options;
  ASSERT_TRUE(enc.SetOutput(t, o)) << enc.LastErrorText();
  ASSERT_TRUE(enc.StartTask(1));
  enc.Wait();
  ASSERT_TRUE(rec.Ends().at(0).finished) << rec.Ends().at(0).error;

  const AvMarks m = testsupport::MeasureMarks(out);
  ASSERT_EQ(m.flashes.size(), 3u);
  ASSERT_EQ(m.beeps.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.flashes[i], 1.0 + 2.0 * double(i), 0.005) << "part " << i;
    EXPECT_NEAR(m.beeps[i], m.flashes[i], 0.023) << "A/V offset in part " << i;
  }
  for (const auto& s : m.silences)
    for (double join : {2.0, 4.0})
      if (s.at < join + 0.1 && s.at + s.length > join - 0.1) {
        EXPECT_LE(s.length, c.max_join_silence) << "silence at " << s.at << " s";
      }
  EXPECT_NEAR(enctest::Probe(out).duration, 6.0, 0.04);
  EXPECT_NEAR(m.audio_seconds, 6.0, 0.024);
}

INSTANTIATE_TEST_SUITE_P(AudioModes, EncoderJoinTimeline,
                         ::testing::Values(JoinCase{"reencoded", " -c:v copy -join 1", 0.001},
                                           JoinCase{"copied", " -c:v copy -c:a copy -join 1", 0.003}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
