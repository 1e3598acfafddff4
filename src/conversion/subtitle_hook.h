#pragma once
#include <memory>
#include <vector>

#include "conversion/subtitle_drawing.h"
#include "engine/encoder_types.h"
#include "tasks/tmysub.h"

namespace conversion {

// The events one task burns in; shared, never changed once a task has them.
using SubtitleEvents = std::shared_ptr<const std::vector<tasks::TMySub>>;

// The encoder's input hook: burns the subtitle events of an engine task
// that are due at the frame's source time into the frame. The events are a
// snapshot given for each task before its batch starts; the cursor is the
// hook's own, per task. Worker threads, one call at a time per task.
class SubtitleHook {
 public:
  // Between batches only. Null or empty events: the task burns nothing.
  void SetTask(int task, SubtitleEvents events);
  void Clear() { tasks_.clear(); }

  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us);
  // The engine's question before each frame: the band of the picture the
  // drawing touches, or `height` when no event of the task is due.
  int FirstRow(int task, int height, int64_t time_us) const;

 private:
  struct Task {
    SubtitleEvents events;
    SubtitleCursor cursor;
  };
  Task* Of(int task);
  const Task* Of(int task) const;

  std::vector<Task> tasks_;
};

}  // namespace conversion
