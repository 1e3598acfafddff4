#pragma once
// The task list across sessions: `TaskList.json` beside the settings.
#include <string>

namespace app {

class TOrvane;
class TaskListKeeper;

inline constexpr const char* kTaskListNotSaved =
    "The task list cannot be saved; the tasks will not come back at the next start.";

// The saved list's file in `folder` (the folder that holds Se001.ini).
std::string TaskListFile(const std::string& folder);

// At start: when the saved list holds tasks, asks whether to restore them.
// Yes puts them back, checked against the disk; no keeps the file once as
// TaskList.previous.json. A file that cannot be read is set aside as
// TaskList.damaged.json with a notice. UI thread, before the keeper starts.
void OfferSavedTasks(TOrvane& window, const std::string& folder);

// The first time `keeper` cannot write the list, a notice on `window`'s
// thread says so and why.
void NoticeUnsavedTasks(TaskListKeeper& keeper, TOrvane& window);

}  // namespace app
