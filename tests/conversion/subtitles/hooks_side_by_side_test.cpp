// Tasks whose frame hooks burn subtitles and render effects (old film among
// them) give the same pictures when they convert side by side as when they
// convert one at a time: the hooks of different tasks share no state.
#include <gtest/gtest.h>

#include <fstream>

#include "conversion/effects_hook.h"
#include "conversion/subtitle_hook.h"
#include "conversion/subtitle_reader.h"
#include "editing/effects/pictures.h"
#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "support/fixtures.h"
#include "tasks/task_list.h"

namespace {

// The window's wiring of both hooks, and per task the hash of every
// picture as it leaves the output hook. Each task's calls touch only its
// own entry, so the record needs no lock either.
struct BothHooks : engine::IEncoderEvents {
  conversion::SubtitleHook* subtitles = nullptr;
  conversion::EffectsHook* effects = nullptr;
  std::vector<std::vector<uint64_t>> hashes;

  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t t) override {
    subtitles->OnVideoInputHook(task, frame, t);
  }
  int VideoInputHookFirstRow(int task, int height, int64_t t) override {
    return subtitles->FirstRow(task, height, t);
  }
  void OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t) override {
    effects->OnVideoOutputHook(task, frame);
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the picture's pixels
    for (int y = 0; y < frame.Height; ++y) {
      const uint8_t* row = frame.Bits + size_t(y) * frame.Stride;
      for (int i = 0; i < frame.Width * 3; ++i) h = (h ^ row[i]) * 1099511628211ull;
    }
    hashes[size_t(task)].push_back(h);
  }
};

std::unique_ptr<tasks::TDVDItem> Item(const std::string& subtitle_file) {
  auto item = std::make_unique<tasks::TDVDItem>();
  item->SourcePath = testsupport::Fixture("av.mp4");
  item->SourceWidth = 320;
  item->SourceHeight = 240;
  item->EffectLeft = 40;
  item->EffectTop = 20;
  item->EffectRight = 280;
  item->EffectBottom = 220;
  if (!subtitle_file.empty() && conversion::LoadSubtitleFile(subtitle_file, *item)) {
    item->Subtitles = {"None", "Add subtitle"};
    item->SubtitleIndex = 1;
  }
  return item;
}

// The decoded pictures of a file, one line per frame.
std::string FrameHashes(const std::string& file) {
  return testsupport::RunCommand("ffmpeg -v error -i '" + file + "' -map 0:v -f framemd5 - 2>/dev/null");
}

TEST(FrameHooks, TasksSideBySideGiveWhatTheyGiveOneAtATime) {
  testsupport::TempDir dir;
  engine::LoadEngineLibraries(dir.path().string());
  std::ofstream(dir.file("cues.srt")) << "1\n00:00:00,200 --> 00:00:01,000\nFIRST CUE\n\n"
                                         "2\n00:00:00,600 --> 00:00:01,600\nSECOND CUE\n";
  tasks::TaskList list;
  list.Append(Item(dir.file("cues.srt")));
  list[0].OldFilmLevel = 10;
  list.Append(Item(dir.file("cues.srt")));
  list[1].SaturationLevel = -255;  // Grayscale
  list.Append(Item(""));
  list[2].OldFilmLevel = 10;
  list.Append(Item(dir.file("cues.srt")));
  list[3].MosaicSize = 20;
  list.Append(Item(""));
  list[4].OldFilmLevel = 10;
  list[4].FlipHorizontal = true;
  const int n = list.count();
  conversion::SubtitleHook subtitles;
  conversion::EffectsHook effects;
  effects.SetOverlayPath(effects_test::OverlayFile());

  auto run = [&](const std::string& folder, int at_once) {
    std::filesystem::create_directory(dir.file(folder));
    for (int i = 0; i < n; ++i) {  // as each run starts: the snapshots, the cursors afresh
      subtitles.SetTask(i, std::make_shared<const std::vector<tasks::TMySub>>(list[i].SubtitleEvents));
      effects.SetTask(i, conversion::EffectChoicesOf(list[i]));
    }
    BothHooks sink;
    sink.subtitles = &subtitles;
    sink.effects = &effects;
    sink.hashes.resize(size_t(n));
    engine::TFFEncoder encoder(&sink);
    for (int i = 0; i < n; ++i) {
      const int task = encoder.AddTask(list[i].SourcePath, {});
      EXPECT_EQ(task, i) << encoder.LastErrorText();
      const bool burns = !list[i].SubtitleEvents.empty();
      EXPECT_TRUE(encoder.SetOutput(
          task, {dir.file(folder + "/" + std::to_string(i) + ".avi"), " -vcodec rawvideo -an", burns, true}))
          << encoder.LastErrorText();
    }
    EXPECT_TRUE(encoder.StartTask(at_once));
    encoder.Wait();
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(encoder.TaskResult(i).Finished) << encoder.TaskResult(i).ErrorText;
    effects.TaskEnded(-1);  // the window's end of the batch
    return sink.hashes;
  };
  const auto side_by_side = run("together", n);
  const auto one_by_one = run("alone", 1);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(side_by_side[size_t(i)].size(), 50u) << i;
    EXPECT_EQ(side_by_side[size_t(i)], one_by_one[size_t(i)]) << "task " << i;
    const std::string file = std::to_string(i) + ".avi";
    const std::string together = FrameHashes(dir.file("together/" + file));
    EXPECT_FALSE(together.empty()) << i;
    EXPECT_EQ(together, FrameHashes(dir.file("alone/" + file))) << i;
  }
}

}  // namespace
