#pragma once
#include <cstdint>

namespace effects {

// The effect settings the renderer applies to one picture, copied from a
// task item (same field names) before each use. Levels are 0 when off.
// Region: frame pixels, right and bottom exclusive.
struct TEffectState {
  int ToneLevel = 0;
  int SaturationLevel = 0;
  bool PencilOn = false;
  int MosaicSize = 0;
  int BlurPasses = 0;
  int SharpenAmount = 0;
  int EmbossOn = 0;
  int NoiseAmount = 0;
  int OldFilmLevel = 0;
  int EffectLeft = 0;
  int EffectTop = 0;
  int EffectRight = 0;
  int EffectBottom = 0;
  // The crop dialog's choices, applied in hook mode after the effects.
  bool FlipHorizontal = false;
  bool FlipVertical = false;
  int Rotation = 0;  // degrees, a sum of +-90 steps
  bool Cropped = false;
  // The item's duration in microseconds; preview mode renders nothing
  // when it rounds to 0 seconds.
  int64_t Duration = 0;
};

// Any effect level set.
bool HasEffectLevels(const TEffectState& state);
// The hook's test: an effect level, a flip, a rotation or a crop.
bool NeedsRender(const TEffectState& state);

// The region is stored in the pixels of the source frames. For a picture
// that shows the source part (left, top) - (right, bottom) (the crop box,
// or the whole frame) scaled to frame_width x frame_height, this moves and
// scales the region into that picture's pixels (rounded, halves to even).
// An empty or inverted part leaves the region as it is.
void MapRegionToFrame(TEffectState& state, int left, int top, int right, int bottom, int frame_width,
                      int frame_height);

}  // namespace effects
