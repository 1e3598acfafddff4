/*
 * Decides whether a picture's settings call for rendering, and moves a stored region into a scaled
 * picture's pixels.
 */
#include "editing/effects/effect_state.h"

#include <cmath>

namespace effects {

// A new level must be tested here too, or RenderEffects skips it when it is the only one set.
bool HasEffectLevels(const TEffectState& s) {
  return s.ToneLevel != 0 || s.SaturationLevel != 0 || s.PencilOn || s.MosaicSize != 0 || s.BlurPasses != 0 ||
         s.SharpenAmount != 0 || s.EmbossOn != 0 || s.NoiseAmount != 0 || s.OldFilmLevel != 0;
}

bool NeedsRender(const TEffectState& s) {
  return HasEffectLevels(s) || s.FlipHorizontal || s.FlipVertical || s.Rotation != 0 || s.Cropped;
}

void MapRegionToFrame(TEffectState& s, int left, int top, int right, int bottom, int frame_width,
                      int frame_height) {
  if (right <= left || bottom <= top || frame_width <= 0 || frame_height <= 0) return;
  // A part from 100 to 500 shown 200 wide gives fx = 0.5, so EffectLeft 300 becomes 100.
  const double fx = double(frame_width) / (right - left), fy = double(frame_height) / (bottom - top);
  auto map = [](int v, int origin, double f) { return int(std::nearbyint((v - origin) * f)); };
  s.EffectLeft = map(s.EffectLeft, left, fx);
  s.EffectRight = map(s.EffectRight, left, fx);
  s.EffectTop = map(s.EffectTop, top, fy);
  s.EffectBottom = map(s.EffectBottom, top, fy);
}

}  // namespace effects
