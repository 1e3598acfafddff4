/*
 * Brings back the task list of the last session. The file is read, then judged, and only a
 * readable list with tasks leads to the question. A damaged or declined file is renamed so that
 * the next start does not offer it again, while an accepted one stays in place. A missing file or
 * an empty list ends the matter silently.
 */
#include "app/saved_session.h"

#include <QFile>
#include <filesystem>

#include "app/main_window.h"
#include "app/task_list_keeper.h"
#include "tasks/task_list_file.h"
#include "ui/message_dialog.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Far beyond any real list; a larger file is not ours.
constexpr qint64 kLargestTaskList = 256 << 20;

// The error code keeps a failed rename from throwing. An existing target is replaced, so one copy
// of each kind remains.
bool SetAside(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

}  // namespace

std::string TaskListFile(const std::string& folder) { return (fs::path(folder) / "TaskList.json").string(); }

void OfferSavedTasks(TOrvane& window, const std::string& folder) {
  const std::string path = TaskListFile(folder);
  QFile file(QString::fromStdString(path));
  if (!file.exists()) return;
  tasks::TaskListRead saved;
  if (!file.open(QIODevice::ReadOnly)) {
    saved.Damaged = true;
    saved.Error = file.errorString().toStdString();
  } else if (file.size() > kLargestTaskList) {
    // The size is tested before readAll, so an oversized file is never loaded into memory.
    saved.Damaged = true;
    saved.Error = "too large";
  } else {
    saved = tasks::TaskListFromJson(file.readAll());
  }
  // Closed before any rename, which Windows can refuse for an open file.
  file.close();
  const std::string base = (fs::path(folder) / "TaskList").string();
  if (saved.Damaged) {
    SetAside(path, base + ".damaged.json");
    ui::ShowMessage(
        ui::TForm_Tips::kNotice,
        QString::fromStdString("The tasks of your last session could not be read (" + saved.Error +
                               "); the file was set aside as TaskList.damaged.json."));
    return;
  }
  if (saved.Items.empty()) return;
  if (!ui::ShowMessage(ui::TForm_Tips::kQuestion, "Restore the tasks of your last session?")) {
    SetAside(path, base + ".previous.json");
    return;
  }
  tasks::ReviewRestoredItems(saved.Items, window.Settings().OutputDIR());
  window.AddRestoredTasks(std::move(saved.Items));
}

void NoticeUnsavedTasks(TaskListKeeper& keeper, TOrvane& window) {
  QObject::connect(&keeper, &TaskListKeeper::WriteFailed, &window, [](const QString& reason) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, QString(kTaskListNotSaved) + "\n(" + reason + ")");
  });
}

}  // namespace app
