// The main window's list across sessions and launches: restored tasks and
// files handed over by the desktop.
#include <QApplication>
#include <QTimer>

#include "app/desktop_session.h"
#include "app/file_manager.h"
#include "app/main_list_adapter.h"
#include "app/main_window.h"
#include "tasks/add_sources.h"

namespace app {

void TOrvane::SetDesktopSession(DesktopSession* desktop) {
  desktop_ = desktop;
  if (!desktop) return;
  // Downloads keep the machine awake too; rows know whether theirs runs.
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, [this] {
    bool downloading = false;
    for (const auto& item : task_list_.items()) downloading = downloading || item->Downloading;
    if (desktop_) desktop_->SetDownloading(downloading);
  });
  watch->start(2000);
  connect(desktop, &DesktopSession::OpenFolderRequested, this,
          [](const QString& folder) { OpenWithDesktop(folder); });
}

void TOrvane::AddRestoredTasks(std::vector<std::unique_ptr<tasks::TDVDItem>> items) {
  tasks::AddRestoredItems(task_list_, std::move(items), *list_adapter_);
}

void TOrvane::AddHandedFiles(const std::vector<std::string>& files) {
  handed_files_.insert(handed_files_.end(), files.begin(), files.end());
  if (handed_files_.empty()) return;
  // A running batch's list is fixed, and a modal window (the wait dialog of
  // an add among them) may be inside a loop over the list: try again later.
  if (run_->Running() || QApplication::activeModalWidget()) {
    if (!handed_retry_) {
      handed_retry_ = true;
      QTimer::singleShot(1000, this, [this] {
        handed_retry_ = false;
        AddHandedFiles({});
      });
    }
    return;
  }
  const std::vector<std::string> now = std::move(handed_files_);
  handed_files_.clear();
  AddFiles(tasks::DroppedSources(now));
}

}  // namespace app
