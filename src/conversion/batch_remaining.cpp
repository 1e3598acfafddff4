/*
 * Estimates the time left in a batch by measuring speed per profile and overall, then costing the
 * unfinished tasks at those speeds.
 */
#include "conversion/batch_remaining.h"

#include <algorithm>
#include <map>

namespace conversion {
namespace {

struct Speed {
  double done = 0, wall = 0;
  // Zero converted seconds do not count as a speed, since Value() is used as a divisor.
  bool Known() const { return wall > 0 && done > 0; }
  double Value() const { return done / wall; }
};

}  // namespace

std::optional<double> BatchRemainingSeconds(const std::vector<TaskPace>& tasks, int tasks_at_once) {
  std::map<int, Speed> by_profile;
  Speed all;
  for (const TaskPace& t : tasks) {
    if (t.WallSeconds <= 0) continue;
    by_profile[t.Profile].done += t.DoneSeconds;
    by_profile[t.Profile].wall += t.WallSeconds;
    all.done += t.DoneSeconds;
    all.wall += t.WallSeconds;
  }
  if (!all.Known()) return std::nullopt;
  double total = 0;
  for (const TaskPace& t : tasks) {
    if (t.Finished) continue;
    const double left = std::max(0.0, t.SourceSeconds - t.DoneSeconds);
    const auto it = by_profile.find(t.Profile);
    // A task at 60 of 100 source seconds after 30 wall seconds shows speed 2, so its remaining 40
    // cost 20.
    const Speed& speed = it != by_profile.end() && it->second.Known() ? it->second : all;
    total += left / speed.Value();
  }
  return total / std::max(1, tasks_at_once);
}

}  // namespace conversion
