// The downloads button, its menu and the downloads window's requests.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <filesystem>

#include "app/file_manager.h"
#include "app/main_list_adapter.h"
#include "app/main_window.h"
#include "download/downloaded_files.h"
#include "download/windows/downloads_window.h"
#include "engine/ff_decoder.h"
#include "preview/windows/preview_window.h"
#include "tasks/add_sources.h"
#include "tasks/task_removal.h"
#include "tasks/windows/info_dialog.h"
#include "ui/vex_button.h"
#include "ui/wait_dialog.h"

namespace app {

void TOrvane::CreateDownloads() {
  download::DownloadsHost host;
  host.ConvertDownloaded = [this](const std::string& file) { return ConvertDownloaded(file); };
  host.RemoveTasksOf = [this](const std::string& file) { RemoveTasksOf(file); };
  host.ShowFileInFolder = [](const std::string& file) { ShowFileInFolder(QString::fromStdString(file)); };
  host.OpenPage = [](const std::string& page) { OpenWithDesktop(QString::fromStdString(page)); };
  host.ShowSourceInfo = [this](const tasks::TDVDItem& item) { info->ShowFor(item); };
  host.Preview = [this](std::vector<tasks::TDVDItem*> list, int index) {
    preview->RunFor(std::move(list), index, "download", downloadfile);
  };
  host.BeginWait = [this] {
    if (wait_) wait_->ShowWaiting();
  };
  host.EndWait = [this] {
    if (wait_) wait_->CloseWaiting();
  };
  downloadfile = new download::TForm_downloadfile(*decoder_, std::move(host), this);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  QAction* videos = PopupMenu2->addAction("Downloaded Videos", this, [this] { downloadfile->RunFor(this); });
  videos->setObjectName("DownloadedVideos1");
  QAction* folder = PopupMenu2->addAction("Open File Location", this, [] {
    const QString path = QString::fromStdString(download::DownloadFolder());
    QDir().mkpath(path);
    OpenWithDesktop(path);
  });
  folder->setObjectName("OpenFileLocation2");
  connect(videofile_button, &QAbstractButton::clicked, this,
          [this] { PopupMenu2->popup(videofile_button->mapToGlobal(QPoint(0, videofile_button->height()))); });
}

bool TOrvane::ConvertDownloaded(const std::string& file) {
  if (!QFileInfo::exists(QString::fromStdString(file))) return false;
  for (int i = 0; i < task_list_.count(); ++i)
    if (task_list_[i].SourcePath == file) return true;
  const int before = task_list_.count();
  AddFiles({file});
  RepaintList();
  return task_list_.count() > before;
}

void TOrvane::RemoveTasksOf(const std::string& file) {
  if (run_->Running()) return;
  for (int i = task_list_.count() - 1; i >= 0; --i) {
    if (task_list_[i].SourcePath != file) continue;
    task_list_.CurrentTask = i;
    tasks::RemoveTaskItem(task_list_, *list_adapter_);
  }
  Clear_button->setEnabled(task_list_.count() > 0);
  RepaintList();
}

}  // namespace app
