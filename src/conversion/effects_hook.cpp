/*
 * Draws a task's effects into its output pictures from a snapshot taken of its item. The snapshot
 * is stored by task number before the batch; at each picture the hook copies it, maps the region
 * to the picture's size and renders if there is something to draw. The snapshots are read without
 * a lock, so they must not change while hooks run. The old-film overlay outlives a call and is
 * kept per task in a map guarded by the mutex.
 */
#include "conversion/effects_hook.h"

#include "editing/effects/effect_renderer.h"
#include "editing/effects/fast_bmp.h"
#include "editing/effects/old_film_overlay.h"

namespace conversion {

// What one task's hook calls keep between pictures; only that task's
// calls (one at a time) touch it.
struct EffectsHook::TaskState {
  effects::OldFilmOverlay overlay;
  // Set before the open, so an overlay that can't be opened is tried once per task and not again
  // at each picture.
  bool overlay_tried = false;
};

EffectsHook::EffectsHook() = default;

EffectsHook::~EffectsHook() = default;

// The lock covers only the map. The returned reference stays good after it is released because the
// state lives on the heap and other tasks' insertions or erasures don't move it; erasing this
// task's entry ends it, hence TaskEnded must come after the last hook call.
EffectsHook::TaskState& EffectsHook::StateOfTask(int task) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<TaskState>& state = tasks_[task];
  if (!state) state = std::make_unique<TaskState>();
  return *state;
}

void EffectsHook::TaskEnded(int task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0)
    tasks_.clear();
  else
    tasks_.erase(task);
}

void EffectsHook::SetTask(int task, const EffectChoices& choices) {
  if (task < 0) return;
  // Gaps stay empty: a first SetTask(2) makes three entries, and the hook does nothing for tasks 0
  // and 1.
  if (size_t(task) >= choices_.size()) choices_.resize(size_t(task) + 1);
  choices_[size_t(task)] = choices;
}

void EffectsHook::Clear() {
  choices_.clear();
  TaskEnded(-1);
}

EffectChoices EffectChoicesOf(const tasks::TDVDItem& item) {
  EffectChoices c;
  effects::TEffectState& s = c.State;
  s.ToneLevel = item.ToneLevel;
  s.SaturationLevel = item.SaturationLevel;
  s.PencilOn = item.PencilOn;
  s.MosaicSize = item.MosaicSize;
  s.BlurPasses = item.BlurPasses;
  s.SharpenAmount = item.SharpenAmount;
  s.EmbossOn = item.EmbossOn;
  s.NoiseAmount = item.NoiseAmount;
  s.OldFilmLevel = item.OldFilmLevel;
  s.EffectLeft = item.EffectLeft;
  s.EffectTop = item.EffectTop;
  s.EffectRight = item.EffectRight;
  s.EffectBottom = item.EffectBottom;
  s.FlipHorizontal = item.FlipHorizontal;
  s.FlipVertical = item.FlipVertical;
  s.Rotation = item.Rotation;
  s.Cropped = item.Cropped;
  s.Duration = item.Duration;
  // The region was drawn on source frames; the encoder hands over frames
  // already cropped and scaled to the output size.
  c.Right = item.SourceWidth;
  c.Bottom = item.SourceHeight;
  // A crop box without positive width and height is ignored and the whole source frame stays the
  // reference.
  if (item.Cropped && item.CropRight > item.CropLeft && item.CropBottom > item.CropTop) {
    c.Left = item.CropLeft;
    c.Top = item.CropTop;
    c.Right = item.CropRight;
    c.Bottom = item.CropBottom;
  }
  return c;
}

effects::TEffectState EffectsHook::StateFor(const EffectChoices& c, int frame_width, int frame_height) {
  // Mapping a copy leaves the snapshot in source pixels; mapping the stored one would scale the
  // region again at each picture.
  effects::TEffectState s = c.State;
  effects::MapRegionToFrame(s, c.Left, c.Top, c.Right, c.Bottom, frame_width, frame_height);
  return s;
}

void EffectsHook::OnVideoOutputHook(int task, engine::THookFrame& frame) {
  if (task < 0 || size_t(task) >= choices_.size() || !choices_[size_t(task)]) return;
  effects::TEffectState state = StateFor(*choices_[size_t(task)], frame.Width, frame.Height);
  // Leaving here spares untouched pictures the overlay lookup and its lock.
  if (!effects::NeedsRender(state)) return;
  effects::OldFilmOverlay* overlay = nullptr;
  if (state.OldFilmLevel != 0) {
    TaskState& own = StateOfTask(task);
    if (!own.overlay_tried) {
      own.overlay_tried = true;
      own.overlay.Open(overlay_path_);
    }
    overlay = &own.overlay;
  }
  effects::TFastBMP picture(frame.Bits, frame.Width, frame.Height, frame.Stride);
  effects::RenderEffects(picture, effects::RenderMode::Hook, state, overlay);
}

}  // namespace conversion
