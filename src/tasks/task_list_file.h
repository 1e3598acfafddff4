#pragma once
// The task list across restarts: every item's choices and progress state as
// JSON (`TaskList.json`), written atomically, and read back with the checks
// that keep a restored row honest. UI thread, except WriteFileAtomically.
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "tasks/tdvditem.h"

namespace tasks {

class TaskList;

// The layout's version; a file of a newer version is set aside, not guessed at.
inline constexpr int kTaskListFileVersion = 1;

inline constexpr const char* kSourceChangedText = "The source file changed or is missing.";

// The saved form of the list. Rows still downloading are left out: their
// transfer ends with the program and cannot be taken up again.
QByteArray TaskListToJson(const TaskList& list);

struct TaskListRead {
  std::vector<std::unique_ptr<TDVDItem>> Items;
  bool Damaged = false;  // not JSON, not our layout, or a newer version
  std::string Error;     // why, when Damaged
};
TaskListRead TaskListFromJson(const QByteArray& bytes);

// Makes restored rows true to the disk as it is now: a source that is gone
// or whose size or modification time changed is unchecked and says
// kSourceChangedText; a finished row whose output is gone runs again; a row
// that was converting starts again from its beginning.
void ReviewRestoredItems(std::vector<std::unique_ptr<TDVDItem>>& items, const std::string& output_folder);

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk
// and renames it over `path`, so a crash leaves the old file or the new one.
// Any thread.
bool WriteFileAtomically(const std::string& path, const QByteArray& bytes, std::string* error);

}  // namespace tasks
