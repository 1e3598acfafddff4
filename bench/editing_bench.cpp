// The crop dialog's right view for a 1920 x 1080 frame (decoding excluded):
// the crop, the flips and the turn, then the picture handed to the view.
// The effects dialog's view is the effect's own time (effects_bench) plus
// the same hand-over.
#include <benchmark/benchmark.h>

#include <random>

#include "editing/band_geometry.h"

namespace {

effects::TFastBMP Frame() {
  effects::TFastBMP b(1920, 1080);
  std::mt19937 rng(1);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920 * 3; ++x) b.Row(y)[x] = uint8_t((x / 7 + y / 3 + rng() % 16) & 255);
  return b;
}

void BM_CropView(benchmark::State& state) {
  const effects::TFastBMP frame = Frame();
  const editing::FrameRect part{240, 1680, 135, 945};  // three quarters of each side
  const int rotation = static_cast<int>(state.range(0));
  for (auto _ : state) {
    effects::TFastBMP out = editing::RenderCropView(frame, true, part, true, false, rotation);
    benchmark::DoNotOptimize(out.Row(0));
  }
}
BENCHMARK(BM_CropView)->Arg(0)->Arg(90)->Arg(180)->Unit(benchmark::kMillisecond);

void BM_ViewHandOver(benchmark::State& state) {
  const effects::TFastBMP frame = Frame();
  for (auto _ : state) {
    QImage image = frame.ToImage();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ViewHandOver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
