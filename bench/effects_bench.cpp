// Time per 1920 x 1080 frame of every frame effect, on one thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "editing/effects/blend_effects.h"
#include "editing/effects/crop_transform.h"
#include "editing/effects/effect_renderer.h"
#include "editing/effects/geometry_effects.h"
#include "editing/effects/neighbour_effects.h"
#include "editing/effects/old_film_overlay.h"
#include "editing/effects/point_effects.h"

namespace {

using effects::TFastBMP;

constexpr int kW = 1920, kH = 1080;

// A frame with smooth areas and detail, so branchy routines see both.
const TFastBMP& Source() {
  // The lambda builds the frame on the first call only; later calls return the same const object,
  // so the benchmarks share identical input.
  static const TFastBMP frame = [] {
    TFastBMP b(kW, kH);
    // A fixed seed repeats the same noise in every run, so timings of two builds are taken on the
    // same pixels.
    std::mt19937 rng(1);
    for (int y = 0; y < kH; ++y) {
      uint8_t* p = b.Row(y);
      for (int x = 0; x < kW; ++x, p += 3) {
        const int n = int(rng() % 24);
        // The mask wraps values past 255, which puts hard edges into the ramps: at x = 1919 the
        // ramp gives 239, and n = 20 makes 259, stored as 3. The third channel never wraps; it
        // reaches at most 2998 / 16 + 23 = 210.
        p[0] = uint8_t((x / 8 + n) & 255);
        p[1] = uint8_t((y / 4 + n) & 255);
        p[2] = uint8_t(((x + y) / 16 + n) & 255);
      }
    }
    return b;
  }();
  return frame;
}

// Runs `f` on a fresh copy of the source frame each iteration; only `f` is timed.
template <class F>
void InPlace(benchmark::State& state, F f) {
  TFastBMP frame(Source());
  for (auto _ : state) {
    state.PauseTiming();
    // The effect has overwritten the frame, so the source is drawn back with the clock stopped.
    // Without this, Blur would work on an already blurred picture from the second iteration on.
    Source().Draw(frame, 0, 0);
    state.ResumeTiming();
    f(frame);
    benchmark::DoNotOptimize(frame.Row(0)[0]);
  }
}

// Turns one call into a benchmark function and its registration. The call has to name the frame b,
// the lambda's parameter, and cannot use locals of a function because the lambda captures nothing.
// The closing semicolon comes from the line that uses the macro.
#define IN_PLACE(name, call)                   \
  void BM_##name(benchmark::State& state) {    \
    InPlace(state, [](TFastBMP& b) { call; }); \
  }                                            \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

IN_PLACE(ToneCurve, effects::ToneCurve(b, 60));
IN_PLACE(ContrastCurve, effects::ContrastCurve(b, 150));
IN_PLACE(SaturationMix, effects::SaturationMix(b, 380));
IN_PLACE(SaturationMixGrayscale, effects::SaturationMix(b, 0));
IN_PLACE(GrayThirds, effects::GrayThirds(b));
IN_PLACE(PencilEdges, effects::PencilEdges(b));
IN_PLACE(MirrorLeftRight, effects::MirrorLeftRight(b));
IN_PLACE(MirrorTopBottom, effects::MirrorTopBottom(b));
IN_PLACE(AddNoise, effects::AddNoise(b, 30));
IN_PLACE(Blur, effects::Blur(b, 2));
IN_PLACE(Sharpen, effects::Sharpen(b, 3));
IN_PLACE(Emboss, effects::Emboss(b));
IN_PLACE(Mosaic, effects::Mosaic(b, 20, 20));
IN_PLACE(CropTransformRotate90, effects::ApplyCropTransform(b, false, false, 90));
IN_PLACE(CropTransformFlipRotate180, effects::ApplyCropTransform(b, true, true, 180));

void BM_FilmBlend(benchmark::State& state) {
  // InPlace restores only b, so dest and overlay are set up once here and keep their contents from
  // one iteration to the next.
  TFastBMP overlay(Source()), dest(kW, kH);
  effects::MirrorLeftRight(overlay);
  InPlace(state, [&](TFastBMP& b) { effects::FilmBlend(dest, b, overlay, 255); });
}
BENCHMARK(BM_FilmBlend)->Unit(benchmark::kMillisecond);

void BM_RotateInto180(benchmark::State& state) {
  TFastBMP dest(kW, kH);
  // The source is only read and dest is reused, so there is nothing to restore and no timer pause
  // is needed.
  for (auto _ : state) effects::RotateInto(Source(), dest, kW / 2, 180, kH / 2);
}
BENCHMARK(BM_RotateInto180)->Unit(benchmark::kMillisecond);

void BM_RotateInto90Square(benchmark::State& state) {
  // Its 1920 rows have room for the 1920-pixel width turned on its side; both halves passed below
  // are 960, the square's middle.
  TFastBMP square(kW, kW);  // the crop preview's square for a quarter turn
  for (auto _ : state) effects::RotateInto(Source(), square, kW / 2, 90, kW / 2);
}
BENCHMARK(BM_RotateInto90Square)->Unit(benchmark::kMillisecond);

void BM_ResizeNearestUp(benchmark::State& state) {  // overlay-sized picture to a frame
  TFastBMP small(320, 240), dest(kW, kH);
  // Shrinking to 320 x 240 happens before the loop, so only the enlargement is timed: 6 times
  // across and 4.5 times down.
  effects::ResizeNearest(Source(), small);
  for (auto _ : state) effects::ResizeNearest(small, dest);
}
BENCHMARK(BM_ResizeNearestUp)->Unit(benchmark::kMillisecond);

void BM_ResizeNearestDown(benchmark::State& state) {
  TFastBMP dest(1280, 720);
  for (auto _ : state) effects::ResizeNearest(Source(), dest);
}
BENCHMARK(BM_ResizeNearestDown)->Unit(benchmark::kMillisecond);

void BM_ResizeBilinearUp(benchmark::State& state) {
  TFastBMP small(320, 240), dest(kW, kH);
  effects::ResizeNearest(Source(), small);
  for (auto _ : state) effects::ResizeBilinear(small, dest);
}
BENCHMARK(BM_ResizeBilinearUp)->Unit(benchmark::kMillisecond);

void BM_ResizeBilinearDown(benchmark::State& state) {
  TFastBMP dest(1280, 720);
  for (auto _ : state) effects::ResizeBilinear(Source(), dest);
}
BENCHMARK(BM_ResizeBilinearDown)->Unit(benchmark::kMillisecond);

void BM_BlendAt(benchmark::State& state) {
  TFastBMP picture(Source());
  effects::MirrorTopBottom(picture);
  InPlace(state, [&](TFastBMP& b) { effects::BlendAt(picture, b, 0, 160, 0); });
}
BENCHMARK(BM_BlendAt)->Unit(benchmark::kMillisecond);

void BM_BlendMaskedAt(benchmark::State& state) {
  TFastBMP picture(Source()), mask(Source());
  // Different flips keep the picture, the mask and the frame distinct from one another.
  effects::MirrorTopBottom(picture);
  effects::MirrorLeftRight(mask);
  InPlace(state, [&](TFastBMP& b) { effects::BlendMaskedAt(picture, mask, b, 200, 0, 0); });
}
BENCHMARK(BM_BlendMaskedAt)->Unit(benchmark::kMillisecond);

// The whole hook path for the old-film effect: two overlay pictures decoded,
// fitted to the frame, blended, faded. Needs the generated overlay.
void BM_RenderOldFilmHook(benchmark::State& state) {
  effects::OldFilmOverlay overlay;
  const char* dir = std::getenv("QUINTARA_PROGRAM_DIR");
  // When the variable is not set the path is relative: Quintara/Data/oldfilm.dat under the working
  // directory.
  const std::filesystem::path path = std::filesystem::path(dir ? dir : "Quintara") / "Data/oldfilm.dat";
  if (!overlay.Open(path.string())) {
    // Marks this benchmark alone as failed and leaves before the loop; the others still run.
    state.SkipWithError(("no overlay at " + path.string()).c_str());
    return;
  }
  effects::TEffectState s;
  s.OldFilmLevel = 10;
  s.EffectRight = kW;
  s.EffectBottom = kH;
  InPlace(state, [&](TFastBMP& b) { effects::RenderEffects(b, effects::RenderMode::Hook, s, &overlay); });
}
BENCHMARK(BM_RenderOldFilmHook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
