/*
 * Takes one record or the whole list out while keeping the windows around it in step. Both
 * removals ask running downloads to stop before the records are freed, because the weak reference
 * to the thread is kept in the record itself. Window calls run inside Guarded, so a hook that
 * throws cannot skip the steps after it.
 */
#include "tasks/task_removal.h"

#include <utility>

namespace tasks {
namespace {

// Removal must go on whatever a window does wrong.
template <typename F>
void Guarded(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
  }
}

void StopDownload(TDVDItem& item) {
  if (!item.Downloading) return;
  if (auto thread = item.DownloadThread.lock()) Guarded([&] { thread->Terminate(); });
}

}  // namespace

bool DownloadRunning(const TDVDItem& item) {
  return item.Downloading && !item.DownloadFailed && !item.DownloadThread.expired();
}

bool AnyDownloadRunning(const TaskList& list) {
  for (int i = 0; i < list.count(); ++i)
    if (DownloadRunning(list[i])) return true;
  return false;
}

void RemoveTaskItem(TaskList& list, TaskListHost& view) {
  TDVDItem* item = list.Current();
  if (!item) return;
  StopDownload(*item);
  if (item->Merged)
    Guarded([&] { view.ForgetMergeGroup(item->MergeGroup); });
  else
    Guarded([&] { view.ForgetMergeSource(item->SourcePath); });
  list.Take(list.CurrentTask);  // frees the record and all it owns
  // Taking the last of three rows leaves CurrentTask 2 against a count of 2, so it drops to 1;
  // taking the only row ends at -1.
  if (list.CurrentTask >= list.count()) --list.CurrentTask;
  if (list.CurrentTask < 0) Guarded([&] { view.ShowLogo(true); });
}

void ClearTaskList(TaskList& list, TaskListHost& view) {
  Guarded([&] { view.ClosePlayerFile(); });
  for (auto& item : list.items()) StopDownload(*item);
  list.Clear();
  list.CurrentTask = -1;
  Guarded([&] { view.ClearMergeModels(); });
  Guarded([&] { view.ShowLogo(true); });
  Guarded([&] { view.RepaintList(); });
  Guarded([&] { view.SetListCommandsEnabled(false); });
  Guarded([&] { view.HideItemListBox(); });
  Guarded([&] { view.DisableOutputSettings(); });
}

}  // namespace tasks
