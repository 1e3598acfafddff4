#pragma once
#include <QPixmap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tasks/tdvditem.h"
#include "ui/card_dialog.h"

class QAction;
class QMenu;
class QTimer;

namespace engine {
class TFFDecoder;
}
namespace ui {
class TVexScrollBar;
}

namespace download {

// What the downloads window asks of the main window.
struct DownloadsHost {
  // Appends a task for the file; false when it cannot be opened.
  std::function<bool(const std::string&)> ConvertDownloaded;
  // Removes the task rows of a deleted file (the host keeps them while a
  // conversion runs).
  std::function<void(const std::string&)> RemoveTasksOf;
  std::function<void(const std::string&)> ShowFileInFolder;
  std::function<void(const std::string&)> OpenPage;
  std::function<void(const tasks::TDVDItem&)> ShowSourceInfo;
  // Plays item `index` of the list in the preview window (modal).
  std::function<void(std::vector<tasks::TDVDItem*>, int)> Preview;
  std::function<void()> BeginWait;
  std::function<void()> EndWait;
};

// "Download File": the library of the download folder, one 85-pixel row per
// recognised file with its thumbnail, name, format, duration and size, and
// the commands to preview, delete, open the folder, convert, copy or visit
// the source page. The list lives as long as the window; each opening scans
// the folder again and appends the files that are new. UI thread only.
class TForm_downloadfile : public ui::CardDialog {
  Q_OBJECT
 public:
  TForm_downloadfile(engine::TFFDecoder& decoder, DownloadsHost host, QWidget* parent = nullptr);
  ~TForm_downloadfile() override;

  // Scans when the list is not current and shows the window modally.
  int RunFor(QWidget* over);
  // The opening's scan: appends new files, reports the unrecognised ones.
  void Scan();

  // The commands, as the rows and the menu run them.
  void DeleteRow(int row, bool touch_tasks);  // the row's delete button (true) or " Remove"
  void OpenLocation(int row);
  void ConvertRow(int row);
  void PreviewRow(int row);
  void ShowInformation(int row);
  void CopyUrl(int row);
  void GoToPage(int row);
  void ClearAll();
  // Right button released over a row.
  void PopupAt(int row, const QPoint& global);

  std::vector<std::unique_ptr<tasks::TDVDItem>> DownloadedFiles;
  int DownloadedRow = -1;
  bool ScanDone = false;
  int PlayHoverLevel = 80;
  std::string Folder;  // the download folder, with its trailing "/"

  QWidget* PaintBox1 = nullptr;
  ui::TVexScrollBar* VexScrollBar1 = nullptr;
  QTimer* ANi_Timer = nullptr;
  QMenu* PopupMenu_list = nullptr;
  QAction *Preview1, *Remove1, *OpenFileLocation1, *SourceFileInformation1, *CopyURL1, *GotoSourcePage1,
      *Clear1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  void PaintList();
  void UpdateScrollRange();
  void Select(int row);
  void RemoveRow(int row);
  bool DeleteFileOf(int row, bool touch_tasks);
  std::string NameOf(int row) const;
  int ScrollPosition() const;

  engine::TFFDecoder& decoder_;
  DownloadsHost host_;
  QPixmap list_1_, list_2_;
  int hover_row_ = -1;
  bool hover_thumb_ = false;
};

}  // namespace download
