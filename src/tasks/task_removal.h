#pragma once
// Removing items from the task list. Every record leaves with everything it
// owns (thumbnail, lists, subtitle events, merged sources). A running
// download is only asked to stop; its thread is not waited for.
#include "tasks/task_list.h"
#include "tasks/task_list_host.h"

namespace tasks {

// The item's download is still running (not ended, not failed).
bool DownloadRunning(const TDVDItem& item);
// Some item of the list is downloading.
bool AnyDownloadRunning(const TaskList& list);
inline constexpr const char* kDownloadsExitQuestion = "Downloads in progress, are you sure exit?";
inline constexpr const char* kRemoveDownloadQuestion =
    "This video is still downloading, are you sure to remove it?";

// Removes the item at CurrentTask (nothing when that is outside the list).
// CurrentTask stays, or moves to the new last item; the logo shows when the
// list became empty. The caller repaints. A failing view call is ignored.
void RemoveTaskItem(TaskList& list, TaskListHost& view);

// Removes every item. Whatever fails on the way, the list ends empty and the
// view is put in its empty state (logo, commands off, settings off).
void ClearTaskList(TaskList& list, TaskListHost& view);

}  // namespace tasks
