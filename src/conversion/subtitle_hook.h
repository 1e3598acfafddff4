#pragma once
#include "conversion/run_entry.h"
#include "engine/encoder_types.h"
#include "tasks/task_list.h"

namespace conversion {

// The encoder's input hook: finds the item of an engine task through the
// run table and burns its subtitle events due at the frame's source time
// into the frame. Worker threads, one call at a time per task: a call
// touches only its task's item (the events and SubtitleCursor), and the
// table and the event lists do not change while a batch runs.
class SubtitleHook {
 public:
  SubtitleHook(tasks::TaskList& list, const RunTable& table) : list_(list), table_(table) {}
  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us);
  // The engine's question before each frame: the band of the picture the
  // drawing touches, or `height` when no event of the task's item is due.
  int FirstRow(int task, int height, int64_t time_us) const;

 private:
  tasks::TDVDItem* ItemOf(int task) const;

  tasks::TaskList& list_;
  const RunTable& table_;
};

}  // namespace conversion
