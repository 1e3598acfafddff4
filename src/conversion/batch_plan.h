#pragma once
// The one way from a task list to a batch's tasks, for the main window's
// run and for quintara-cli alike. UI thread (the list's thread).
#include <functional>
#include <string>

#include "conversion/batch_runner.h"
#include "conversion/run_entry.h"
#include "conversion/task_build.h"
#include "tasks/task_list.h"

namespace conversion {

class MergeRun;

// Builds the engine options of the item at a list index; false when it cannot.
using TaskBuilder = std::function<bool(int list_index, BuiltTask& out)>;

// The record an entry converts: the item, or for a merge part that item's
// source; null when the entry points at nothing.
tasks::TDVDItem* RecordOf(tasks::TaskList& list, const RunEntry& entry);

// For each item of `list` in order: a checked, not done merged item adds
// its parts through `merge` (without one it is skipped); any other checked
// item that is neither done nor downloading has its progress reset and is
// built and added. Every task that stays added gets its entry (its index in
// the table is its task's) and its hooks' snapshot. Each item or part that
// cannot be added is told to `reject` with the user's message.
RunTable PlanBatch(tasks::TaskList& list, BatchRunner& runner, const TaskBuilder& build, MergeRun* merge,
                   const std::function<void(int list_index, const std::string& message)>& reject);

}  // namespace conversion
