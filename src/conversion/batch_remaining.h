#pragma once
// The whole batch's remaining time, from the speed this batch has shown.
#include <optional>
#include <vector>

namespace conversion {

struct TaskPace {
  int Profile = 0;
  double SourceSeconds = 0;  // what the task converts
  double DoneSeconds = 0;    // of that, converted so far
  double WallSeconds = 0;    // how long it has been converting
  bool Finished = false;     // done, failed or stopped: nothing remains
};

// The sum over unfinished tasks of their remaining source seconds, each at
// the speed (source seconds per wall second) of the tasks of its profile
// that ran, or of all tasks when none of its profile has, divided by the
// number of tasks at once. Empty while no task has shown a speed. Pure.
std::optional<double> BatchRemainingSeconds(const std::vector<TaskPace>& tasks, int tasks_at_once);

}  // namespace conversion
