/*
 * Runs one picture through the effect chain in place. The region is clipped first, the film
 * overlay is blended in, and the level passes follow, each reading what the one before it wrote.
 * Flips and rotation come last and cover the whole frame. Nothing is remembered here between
 * calls; the overlay sequence advances in the caller's object.
 */
#include "editing/effects/effect_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "editing/effects/blend_effects.h"
#include "editing/effects/crop_transform.h"
#include "editing/effects/neighbour_effects.h"
#include "editing/effects/old_film_overlay.h"
#include "editing/effects/point_effects.h"

namespace effects {

namespace {

struct Region {
  int left, top, width, height;
};

// The state's region limited to the frame; never empty for a non-empty frame.
Region RegionIn(const TFastBMP& frame, const TEffectState& s) {
  const int w = frame.Width(), h = frame.Height();
  // Stopping at w - 1 and h - 1 leaves room for the 1-pixel minimum below: with w = 100, left 120
  // and right 150 become 99 and 100, so width is 1.
  const int left = std::clamp(s.EffectLeft, 0, w - 1), top = std::clamp(s.EffectTop, 0, h - 1);
  const int right = std::clamp(s.EffectRight, 0, w), bottom = std::clamp(s.EffectBottom, 0, h);
  return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

void BlendOldFilm(TFastBMP& region, OldFilmOverlay* overlay, const std::function<void()>& between_tries) {
  if (!overlay) return;
  if (const TFastBMP* picture = overlay->NextOverlay(region.Width(), region.Height(), between_tries))
    FilmBlendInPlace(region, *picture, 255);
}

void ApplyLevels(TFastBMP& r, const TEffectState& s) {
  if (s.ToneLevel != 0) {
    ToneCurve(r, s.ToneLevel);
    ContrastCurve(r, 150);
  }
  if (s.SaturationLevel != 0) SaturationMix(r, s.SaturationLevel + 255);
  if (s.PencilOn) {
    GrayThirds(r);
    PencilEdges(r);
  }
  if (s.MosaicSize != 0) Mosaic(r, s.MosaicSize, s.MosaicSize);
  if (s.BlurPasses != 0) Blur(r, s.BlurPasses);
  if (s.SharpenAmount != 0) Sharpen(r, s.SharpenAmount);
  if (s.EmbossOn != 0) Emboss(r);
  // After blur and sharpening, so neither pass alters the grain.
  if (s.NoiseAmount != 0) AddNoise(r, s.NoiseAmount);
  // Level 4 gives 155; from level 11 on the difference is negative and is held at 0.
  if (s.OldFilmLevel != 0) SaturationMix(r, std::max(0, 255 - 25 * s.OldFilmLevel));
}

}  // namespace

void RenderEffects(TFastBMP& frame, RenderMode mode, const TEffectState& state, OldFilmOverlay* overlay,
                   const std::function<void()>& between_tries) {
  if (frame.IsEmpty()) return;
  if (mode == RenderMode::Preview) {
    // Halves round to even, so 500000 microseconds gives 0 and returns before the callback runs.
    if (std::nearbyint(double(state.Duration) / 1e6) == 0) return;
    if (between_tries) between_tries();
  }
  if (HasEffectLevels(state)) {
    // The routines work on a view of the region in the frame: they clamp
    // to its edges as to a picture of its own, and nothing is copied.
    const Region r = RegionIn(frame, state);
    TFastBMP region(frame.Row(r.top) + size_t(r.left) * 3, r.width, r.height, frame.Stride());
    if (state.OldFilmLevel != 0) BlendOldFilm(region, overlay, between_tries);
    ApplyLevels(region, state);
  }
  // Has to follow the effects, because the region is given in the coordinates of the unturned
  // frame.
  if (mode == RenderMode::Hook && (state.FlipHorizontal || state.FlipVertical || state.Rotation != 0))
    ApplyCropTransform(frame, state.FlipHorizontal, state.FlipVertical, state.Rotation);
}

}  // namespace effects
