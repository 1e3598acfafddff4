#pragma once
#include <functional>

#include "editing/effects/effect_state.h"
#include "editing/effects/fast_bmp.h"

namespace effects {

class OldFilmOverlay;

enum class RenderMode {
  Preview,  // the effects dialog, on the UI thread
  Hook,     // the encoder's output hook, on a worker thread
};

// Applies `state` to `frame` in place: the effect region is cut out,
// every effect level that is not 0 is applied to it in a fixed order, and
// the result is drawn back at the region's place; pixels outside the region
// are left untouched. The region is limited to the frame (a side that is
// not positive becomes 1 pixel).
//
// The caller fills the region: the effects dialog from its band, the hook
// from the task item (see MapRegionToFrame for hook pictures of another size).
// Preview mode renders nothing for a duration that rounds to 0 seconds.
// Hook mode then applies the crop dialog's flips and rotation to
// the whole frame (ApplyCropTransform).
//
// The old-film effect blends in the next overlay picture; a null, closed or
// unreadable overlay gives the effect without it. The effects work in the
// frame's own rows; with an overlay that keeps its pictures, frames of a
// size seen before allocate no picture buffers. Calls that share an overlay
// take turns on its lock and advance it between them. `between_tries` runs
// before a preview and between the overlay's read attempts (the effects
// dialog lets its window's messages run there); it must not render with the
// same overlay.
void RenderEffects(TFastBMP& frame, RenderMode mode, const TEffectState& state, OldFilmOverlay* overlay,
                   const std::function<void()>& between_tries = {});

}  // namespace effects
