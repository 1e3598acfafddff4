// The downloads button, its menu and the downloads window's requests.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <filesystem>

#include "app/file_manager.h"
#include "app/main_list_adapter.h"
#include "app/main_window.h"
#include "download/download_thread.h"
#include "download/downloaded_files.h"
#include "download/windows/download_dialog.h"
#include "download/windows/downloads_window.h"
#include "download/ytdlp.h"
#include "engine/ff_decoder.h"
#include "maintenance/windows/options_dialog.h"
#include "preview/windows/preview_window.h"
#include "tasks/add_sources.h"
#include "tasks/task_removal.h"
#include "tasks/windows/info_dialog.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"
#include "ui/wait_dialog.h"

namespace app {

// Connects the downloads window, its menu and the analysis dialog to the main window. Both windows
// reach the task list and the other dialogs through host structures filled with callbacks, so
// requests come back here as plain function calls. ConvertDownloaded and RemoveTasksOf answer the
// downloads window by changing task_list_, then repainting. The callbacks read members such as
// wait_, info and preview when they are called, but decoder_ and the buttons must exist before
// CreateDownloads runs.
void TOrvane::CreateDownloads() {
  // Partial files of a program that was killed mid-download.
  download::RemoveStalePartials(download::DownloadFolder());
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
    // wait_ is null until SetWaitDialog is called, and the operation then simply runs without a
    // wait dialog.
    if (wait_) wait_->ShowWaiting();
  };
  host.EndWait = [this] {
    if (wait_) wait_->CloseWaiting();
  };
  // The host is moved into the window here, so a callback assigned to it after this line would not
  // reach the window.
  downloadfile = new download::TForm_downloadfile(*decoder_, std::move(host), this);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  QAction* videos = PopupMenu2->addAction("Downloaded Videos", this, [this] { downloadfile->RunFor(this); });
  videos->setObjectName("DownloadedVideos1");
  QAction* folder = PopupMenu2->addAction("Open File Location", this, [] {
    const QString path = QString::fromStdString(download::DownloadFolder());
    // Creates the folder with any missing parents, so that there is something to open even before
    // the first download.
    QDir().mkpath(path);
    OpenWithDesktop(path);
  });
  folder->setObjectName("OpenFileLocation2");
  connect(videofile_button, &QAbstractButton::clicked, this, [this] {
    PopupMenu2->popup(videofile_button->mapToGlobal(QPoint(0, videofile_button->height())));
  });
  CreateAnalysisDialog();
}

// Fills the analysis dialog's host with the task list itself and with hooks that update this
// window, then connects the download button and the list's retry request to it.
void TOrvane::CreateAnalysisDialog() {
  download::AnalysisHost host;
  host.Tasks = &task_list_;
  host.Hooks.Ui = this;
  host.Hooks.Repaint = [this] { RepaintList(); };
  host.Hooks.ProbeInputs = [this] {
    tasks::ProbeInput input;
    // Profile is set only for a valid index, since Current() has no entry to return otherwise. The
    // input is built afresh on each call, so it follows the profile and task count of that moment.
    if (catalogue_.Valid(catalogue_.CurrentProfile)) input.Profile = &catalogue_.Current();
    input.ProfileIndex = catalogue_.CurrentProfile;
    input.TaskCount = task_list_.count();
    return input;
  };
  // A finished download is something to convert, unless a run is going on.
  host.Hooks.BecameSource = [this](tasks::TDVDItem&) {
    if (run_->Running()) return;
    run_button->show();
    run_button->setEnabled(true);
  };
  host.HideLogo = [this] { list_adapter_->ShowLogo(false); };
  host.MaxTasksIndex = [this] { return option->DownloadLimitIndex(); };
  download_dialog = new download::TForm_download(std::move(host), this);
  // Pages no configured service knows go to yt-dlp, when it is installed.
  if (download::YtDlpAvailable())
    download_dialog->SetFallbackAnalyser([](const std::string& page, const std::atomic<bool>& stop) {
      return download::AnalyseWithYtDlp(page, stop);
    });
  connect(DOWNLOAD_VIDEO, &QAbstractButton::clicked, this, &TOrvane::DownloadVideoClick);
  connect(PaintBox1, &tasks::windows::TaskListView::RetryRequested, this, [this](int row) {
    // The row comes with the signal and is checked against the list as it is now: with 3 tasks,
    // rows 0 to 2 pass, while -1 and 3 are ignored.
    if (row < 0 || row >= task_list_.count()) return;
    // The retry is given the dialog's own hooks, so a restarted download reports to the window in
    // the same way as one begun there.
    if (!download::RetryDownload(task_list_[row], download::DownloadFolder(), download_dialog->Hooks()))
      ui::ShowMessage(ui::TForm_Tips::kNotice,
                      "This download cannot be started again here; please start it from Download Video.");
    RepaintList();
  });
}

void TOrvane::DownloadVideoClick() {
  Join_check->setEnabled(true);
  download_dialog->RunFor(this);
  RepaintList();
  // The dialog may have added tasks or left the list empty, so the button's state is worked out
  // again from the list.
  SetClearEnabled(!task_list_.empty());
}

bool TOrvane::ConvertDownloaded(const std::string& file) {
  if (!QFileInfo::exists(QString::fromStdString(file))) return false;
  // A file that is already in the list counts as success and is not added a second time.
  for (int i = 0; i < task_list_.count(); ++i)
    if (task_list_[i].SourcePath == file) return true;
  // AddFiles returns nothing, so success is read from the count: 3 tasks growing to 4 gives true,
  // while a file that was not added leaves 3 and gives false.
  const int before = task_list_.count();
  AddFiles({file});
  RepaintList();
  return task_list_.count() > before;
}

// Does nothing while a batch runs, because a run's list must not change under it.
void TOrvane::RemoveTasksOf(const std::string& file) {
  if (run_->Running()) return;
  // Goes from the end so that a removal shifts only rows already visited. With matches at rows 1
  // and 2, row 2 goes first and row 1 keeps its place; counting upwards, the second match would
  // slide into row 1 and be skipped.
  for (int i = task_list_.count() - 1; i >= 0; --i) {
    if (task_list_[i].SourcePath != file) continue;
    // RemoveTaskItem is passed no row, so CurrentTask has to point at the match before the call.
    task_list_.CurrentTask = i;
    tasks::RemoveTaskItem(task_list_, *list_adapter_);
  }
  SetClearEnabled(task_list_.count() > 0);
  RepaintList();
}

}  // namespace app
