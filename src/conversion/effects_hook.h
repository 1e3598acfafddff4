#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "conversion/run_entry.h"
#include "editing/effects/effect_state.h"
#include "engine/encoder_types.h"
#include "tasks/task_list.h"

namespace effects {
class OldFilmOverlay;
}

namespace conversion {

// The encoder's output hook: finds the item of an engine task through the
// run table and renders its effects, flips and rotation into the picture
// about to be encoded. Called on the encoder's worker threads, one call at
// a time per task and side by side across tasks: it reads the table and the
// items, which do not change while a batch runs, writes only the picture,
// and keeps what outlives a call (the old-film overlay's position and
// pictures) per task, so tasks share nothing but the lookup of that state.
class EffectsHook {
 public:
  EffectsHook(const tasks::TaskList& list, const RunTable& table);
  ~EffectsHook();

  // The old-film overlay video (Data/oldfilm.dat), opened for a task when
  // its first picture needs it; a missing file leaves the old-film effect
  // without overlay. Set it while no batch runs.
  void SetOverlayPath(const std::string& path) { overlay_path_ = path; }

  void OnVideoOutputHook(int task, engine::THookFrame& frame);
  // After a task's last hook call (its end event, on the UI thread): frees
  // the task's overlay, so the next task of that number starts afresh.
  // -1 frees every task's.
  void TaskEnded(int task);

  // The item's settings as the renderer takes them, the region moved into
  // the pixels of a picture of frame_width x frame_height.
  static effects::TEffectState StateOf(const tasks::TDVDItem& item, int frame_width, int frame_height);

 private:
  struct TaskState;
  TaskState& StateOfTask(int task);

  const tasks::TaskList& list_;
  const RunTable& table_;
  std::string overlay_path_;
  std::mutex mutex_;  // guards tasks_ (the map, not the states in it)
  std::map<int, std::unique_ptr<TaskState>> tasks_;
};

}  // namespace conversion
