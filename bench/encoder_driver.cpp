// Runs N copies of one conversion through TFFEncoder with StartTask(N).
// Usage: encoder_driver N OUTDIR INPUT "OUTPUT OPTIONS" [EXT [gray]]
// "gray" renders the Grayscale effect over every output frame in the output
// hook, as a conversion with that effect does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editing/effects/effect_renderer.h"
#include "editing/effects/fast_bmp.h"
#include "engine/ff_encoder.h"

namespace {
class Sink : public engine::IEncoderEvents {
 public:
  void OnTerminate(int task, bool finished, bool, const std::string& error) override {
    if (task >= 0 && !finished) {
      std::fprintf(stderr, "task %d: %s\n", task, error.c_str());
      failed = true;
    }
  }
  void OnVideoOutputHook(int, engine::THookFrame& frame, int64_t) override {
    effects::TFastBMP bmp(frame.Bits, frame.Width, frame.Height, frame.Stride);
    effects::TEffectState gray;
    gray.SaturationLevel = -255;
    gray.EffectRight = frame.Width;
    gray.EffectBottom = frame.Height;
    effects::RenderEffects(bmp, effects::RenderMode::Hook, gray, nullptr);
  }
  bool failed = false;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s N OUTDIR INPUT OPTIONS [EXT]\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const std::string ext = argc > 5 ? argv[5] : ".mp4";
  const bool gray = argc > 6 && std::string(argv[6]) == "gray";
  Sink sink;
  engine::TFFEncoder enc(&sink);
  for (int i = 0; i < n; ++i) {
    int t = enc.AddTask(argv[3], {""});
    engine::TOutputOptions o;
    o.FileName = std::string(argv[2]) + "/out" + std::to_string(i) + ext;
    o.Options = argv[4];
    o.VideoOutputHook = gray;
    if (t < 0 || !enc.SetOutput(t, o)) {
      std::fprintf(stderr, "%s\n", enc.LastErrorText().c_str());
      return 1;
    }
  }
  if (!enc.StartTask(n)) return 1;
  enc.Wait();
  return sink.failed ? 1 : 0;
}
