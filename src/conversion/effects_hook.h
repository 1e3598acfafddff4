#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "editing/effects/effect_state.h"
#include "engine/encoder_types.h"
#include "tasks/tdvditem.h"

namespace effects {
class OldFilmOverlay;
}

namespace conversion {

// What one task's effects are drawn from, copied from its item when the
// task is added: the settings, the region in source pixels, and the part
// of the source (the crop box, or the whole frame) its pictures show.
struct EffectChoices {
  effects::TEffectState State;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

EffectChoices EffectChoicesOf(const tasks::TDVDItem& item);

// The encoder's output hook: renders a task's effects, flips and rotation
// into the picture about to be encoded. The choices are a snapshot given
// for each task before its batch starts. Called on the encoder's worker
// threads, one call at a time per task and side by side across tasks: it
// writes only the picture, and keeps what outlives a call (the old-film
// overlay's position and pictures) per task, so tasks share nothing but
// the lookup of that state.
class EffectsHook {
 public:
  EffectsHook();
  ~EffectsHook();

  // The old-film overlay video (Data/oldfilm.dat), opened for a task when
  // its first picture needs it; a missing file leaves the old-film effect
  // without overlay. Set it while no batch runs.
  void SetOverlayPath(const std::string& path) { overlay_path_ = path; }
  // Between batches only.
  void SetTask(int task, const EffectChoices& choices);
  void Clear();

  void OnVideoOutputHook(int task, engine::THookFrame& frame);
  // After a task's last hook call (its end event): frees the task's
  // overlay, so the next task of that number starts afresh. -1 frees
  // every task's.
  void TaskEnded(int task);

  // The choices as the renderer takes them, the region moved into the
  // pixels of a picture of frame_width x frame_height.
  static effects::TEffectState StateFor(const EffectChoices& choices, int frame_width, int frame_height);
  static effects::TEffectState StateOf(const tasks::TDVDItem& item, int frame_width, int frame_height) {
    return StateFor(EffectChoicesOf(item), frame_width, frame_height);
  }

 private:
  struct TaskState;
  TaskState& StateOfTask(int task);

  std::vector<std::optional<EffectChoices>> choices_;  // fixed while a batch runs
  std::string overlay_path_;
  std::mutex mutex_;  // guards tasks_ (the map, not the states in it)
  std::map<int, std::unique_ptr<TaskState>> tasks_;
};

}  // namespace conversion
