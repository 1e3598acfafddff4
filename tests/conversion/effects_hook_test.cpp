/*
 * Checks that the effects chosen for an item reach the converted pictures. One test converts the
 * same clip twice through one encoder, whose events HookSink passes on to an EffectsHook, and then
 * measures the colour in both files with the ffmpeg tool. The other calls StateOf directly,
 * without converting anything, to see how a region is scaled.
 */
#include "conversion/effects_hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "support/fixtures.h"

namespace {

struct HookSink : engine::IEncoderEvents {
  // Not owned, and used without a null check, so it must be set before a task starts.
  conversion::EffectsHook* hook = nullptr;
  void OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t) override {
    hook->OnVideoOutputHook(task, frame);
  }
};

// The largest difference between the colour channels of the first frame.
int ChannelSpread(const std::string& file) {
  int status = 0;
  std::string rgb = testsupport::RunCommand(
      "ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null", &status);
  // 1000 lies above the largest possible spread of 255, so a failed read cannot pass as gray.
  if (status != 0 || rgb.size() < 3) return 1000;
  int spread = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Without the unsigned cast, bytes above 127 could turn negative and distort the differences.
    int r = (unsigned char)rgb[i], g = (unsigned char)rgb[i + 1], b = (unsigned char)rgb[i + 2];
    spread = std::max({spread, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
  }
  return spread;
}

TEST(EffectsHook, GrayscaleReachesTheConvertedFile) {
  testsupport::TempDir dir;
  engine::LoadEngineLibraries(dir.path().string());
  tasks::TDVDItem item;
  item.SourcePath = testsupport::Fixture("av.mp4");
  item.SourceWidth = 320;
  item.SourceHeight = 240;
  item.SaturationLevel = -255;  // Grayscale
  item.EffectRight = 320;
  item.EffectBottom = 240;
  conversion::EffectsHook hook;
  // The choices are stored under task number 0 before any task is added, so the gray conversion
  // has to be the encoder's first task.
  hook.SetTask(0, conversion::EffectChoicesOf(item));
  HookSink sink;
  sink.hook = &hook;
  engine::TFFEncoder encoder(&sink);

  engine::TOutputOptions plain{dir.file("plain.mp4"), " -vcodec mpeg4 -qscale 2 -an", false, false};
  engine::TOutputOptions gray{dir.file("gray.mp4"), " -vcodec mpeg4 -qscale 2 -an", false, true};
  int t0 = encoder.AddTask(item.SourcePath, {});
  ASSERT_GE(t0, 0) << encoder.LastErrorText();
  ASSERT_TRUE(encoder.SetOutput(t0, gray)) << encoder.LastErrorText();
  ASSERT_TRUE(encoder.StartTask(1));
  encoder.Wait();
  int t1 = encoder.AddTask(item.SourcePath, {});
  ASSERT_TRUE(encoder.SetOutput(t1, plain)) << encoder.LastErrorText();
  // The second task has no choices of its own: the hook must leave it alone.
  ASSERT_TRUE(encoder.StartTask(1));
  encoder.Wait();

  // The limit is not 0 because lossy coding and the conversion to RGB can leave small differences
  // between the channels.
  EXPECT_LT(ChannelSpread(dir.file("gray.mp4")), 12);
  EXPECT_GT(ChannelSpread(dir.file("plain.mp4")), 100);
}

TEST(EffectsHook, RegionFollowsTheOutputSize) {
  tasks::TDVDItem item;
  item.SourceWidth = 640;
  item.SourceHeight = 480;
  item.EffectLeft = 320;
  item.EffectTop = 240;
  item.EffectRight = 640;
  item.EffectBottom = 480;
  item.ToneLevel = 60;
  // The output is half the source in both directions, so the left edge 320 becomes 160 and the top
  // 240 becomes 120. ToneLevel is no coordinate and stays 60.
  effects::TEffectState s = conversion::EffectsHook::StateOf(item, 320, 240);
  EXPECT_EQ(s.EffectLeft, 160);
  EXPECT_EQ(s.EffectTop, 120);
  EXPECT_EQ(s.EffectRight, 320);
  EXPECT_EQ(s.EffectBottom, 240);
  EXPECT_EQ(s.ToneLevel, 60);
}

}  // namespace
