// The subtitle routines that run per frame or per file: drawing two due
// lines into a 1080p frame, and reading a 10,000-cue SRT file.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "conversion/subtitle_drawing.h"
#include "conversion/subtitle_reader.h"

namespace {

tasks::TDVDItem TwoLinesDue() {
  tasks::TDVDItem item;
  tasks::TMySub e = conversion::DefaultSubtitleEvent();
  e.StartTime = 0;
  e.EndTime = 10000000;
  // One cue with a line break in its text gives the two lines; the second mixes multi-byte UTF-8
  // with Latin letters.
  e.Text = "The quick brown fox jumps over the lazy dog\r\n\xE4\xBD\xA0\xE5\xA5\xBD, world: two lines due";
  item.SubtitleEvents = {e};
  return item;
}

// Steady state: the same cue on consecutive frames.
void BM_DrawSubtitles1080p(benchmark::State& state) {
  tasks::TDVDItem item = TwoLinesDue();
  const int stride = 1920 * 3;
  std::vector<uint8_t> frame(size_t(stride) * 1080, 40);
  int64_t t = 0;
  for (auto _ : state) {
    conversion::DrawSubtitles(frame.data(), 1920, 1080, stride, item, t);
    t += 40000;
    // Steps of 40000 visit 251 times, from 0 to 10000000, and then start over, so no frame is
    // drawn at a time past the cue's EndTime.
    if (t > 10000000) t = 0;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSubtitles1080p)->Unit(benchmark::kMicrosecond);

// The first frame of each cue, which lays the text out.
void BM_DrawSubtitles1080pNewCue(benchmark::State& state) {
  tasks::TDVDItem item = TwoLinesDue();
  const int stride = 1920 * 3;
  std::vector<uint8_t> frame(size_t(stride) * 1080, 40);
  int n = 0;
  for (auto _ : state) {
    // A new number each time makes the text differ from the previous iteration's, so a layout kept
    // for the old text does not fit. Building the string is part of the measured time.
    item.SubtitleEvents[0].Text = "Cue number " + std::to_string(n++) + " of the film\r\nand its second line";
    conversion::DrawSubtitles(frame.data(), 1920, 1080, stride, item, 5000000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSubtitles1080pNewCue)->Unit(benchmark::kMicrosecond);

void BM_LoadSubtitleFile10000Cues(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "quintara_bench_10000.srt").string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
      // Cues start three seconds apart, so s % 60 is at most 57 and adding 2 for the end needs no
      // carry: i = 9999 gives s = 29997, which runs from 08:19:57,250 to 08:19:59,900.
      const int s = i * 3;
      char cue[160];
      std::snprintf(cue, sizeof cue,
                    "%d\r\n%02d:%02d:%02d,250 --> %02d:%02d:%02d,900\r\nSubtitle line number %d\r\n"
                    "<i>and a second line</i>\r\n\r\n",
                    i + 1, s / 3600, s / 60 % 60, s % 60, s / 3600, s / 60 % 60, s % 60 + 2, i);
      out << cue;
    }
  }
  for (auto _ : state) {
    tasks::TDVDItem item;
    // The count is checked too, since a reader that lost cues would otherwise just look fast.
    if (!conversion::LoadSubtitleFile(path, item) || item.SubtitleEvents.size() != 10000)
      state.SkipWithError("read");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadSubtitleFile10000Cues)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QGuiApplication, which picks its platform plugin while it is built; a
  // value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
