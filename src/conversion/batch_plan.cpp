/*
 * Turns the checked items of a task list into encoder tasks in two passes. The first walks the
 * list, adding plain items through the runner and merged ones through the merge run, while the run
 * table grows alongside. The second resolves each table entry back to its record and hands the
 * runner that record's choices.
 */
#include "conversion/batch_plan.h"

#include "conversion/merge_run.h"

namespace conversion {
namespace {

void ResetRow(tasks::TDVDItem& item) {
  item.Progress = 0;
  item.ProgressPosition = item.ProgressTotal = item.Elapsed = 0;
  item.RemainingText.clear();
  item.Merged = false;
}

}  // namespace

tasks::TDVDItem* RecordOf(tasks::TaskList& list, const RunEntry& e) {
  if (e.ListIndex < 0 || e.ListIndex >= list.count()) return nullptr;
  tasks::TDVDItem& item = list[e.ListIndex];
  if (!e.MergePart) return &item;
  if (e.PartIndex < 0 || e.PartIndex >= int(item.MergeSources.size())) return nullptr;
  return item.MergeSources[size_t(e.PartIndex)].get();
}

RunTable PlanBatch(tasks::TaskList& list, BatchRunner& runner, const TaskBuilder& build, MergeRun* merge,
                   const std::function<void(int, const std::string&)>& reject) {
  RunTable table;
  for (int i = 0; i < list.count(); ++i) {
    tasks::TDVDItem& item = list[i];
    if (!item.Checked || item.Done) continue;
    if (item.Merged) {
      // Merge parts ask for threads as plain tasks do.
      if (merge) runner.CountThreads(merge->AddParts(i, table));
      continue;
    }
    if (item.Downloading) continue;
    // Reset comes before the build, so an item that is then rejected has lost its old progress
    // too.
    ResetRow(item);
    BuiltTask built;
    if (!build || !build(i, built)) {
      reject(i, "Cannot do convert, Error: " +
                    (built.Error.empty() ? "the options for this file could not be made." : built.Error));
      continue;
    }
    std::string message;
    if (runner.Add(built, message) < 0) {
      reject(i, message);
      continue;
    }
    table.push_back(RunEntry{i, false, 0, false, false});
  }
  // The table position serves as the task number here, which is why a rejected item must leave no
  // entry.
  for (size_t task = 0; task < table.size(); ++task)
    if (const tasks::TDVDItem* record = RecordOf(list, table[task]))
      runner.SetChoices(int(task), ChoicesOf(*record));
  return table;
}

}  // namespace conversion
