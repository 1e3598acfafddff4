#pragma once
// The task list of the main window (PaintBox1): draws the rows of a
// TaskList it does not own, hit-tests the mouse itself, fades the overlays,
// shows the audio and subtitle drop-down list (ListBox_item) and the row
// popup menu (PopupMenu_list), and scrolls with the scroll bar it is given.
// Dialogs that work on an item are asked for through signals, emitted with
// the item's index after CurrentTask has been set to it; a slot that shows
// a modal dialog returns when the dialog has closed. Main thread only.
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "tasks/list_interaction.h"
#include "tasks/task_list.h"
#include "tasks/task_list_host.h"
#include "tasks/windows/task_row_painter.h"

class QListWidget;
class QMenu;
class QAction;
class QTimer;

namespace ui {
class TVexScrollBar;
}

namespace tasks::windows {

class TaskListView : public QWidget {
  Q_OBJECT
 public:
  // `scroll_bar` (VexScrollBar1) is not owned; it must outlive the view.
  TaskListView(TaskList& list, ui::TVexScrollBar* scroll_bar, QWidget* parent = nullptr);

  // The windows around the list for removing and clearing items (the logo,
  // the merge dialog, the commands). Not owned; without it those are skipped.
  void SetCoreView(tasks::TaskListHost* view) { core_view_ = view; }
  // True while a conversion runs (the run controller says so).
  void SetRunActive(std::function<bool()> f) { run_active_ = std::move(f); }
  // True while Clear_button is enabled (Clear1 follows it).
  void SetClearEnabled(std::function<bool()> f) { clear_enabled_ = std::move(f); }
  // "Add subtitle": asks for the file (default: the subtitle open dialog;
  // an empty result is a cancel) and loads it for the item (true on
  // success). Without a loader every file counts as failed.
  void SetSubtitleFileChooser(std::function<QString()> f) { choose_subtitle_ = std::move(f); }
  void SetSubtitleLoader(std::function<bool(int item, const QString& file)> f) {
    load_subtitle_ = std::move(f);
  }
  // The picture the rows are drawn over: the main window's background under
  // the list (default: Skin/main_back at PaintBox1's place).
  void SetBackground(const QPixmap& back) {
    background_ = back;
    update();
  }

  // The list's height: 470, less on a screen too small for the window.
  void SetListHeight(int h);
  // Paint(): the list again, after any change to the list or an item.
  void Repaint();
  // The wheel: hides the drop-down list, scrolls 30 pixels when the rows
  // do not fit (up for a turn away from the user) and repaints.
  void WheelScroll(bool away);
  void HideItemList();
  // The keyboard's Delete: removes the current row by the close button's
  // rules (not during a run). Enter: the current row's source information,
  // as the row menu offers it.
  // `ask`: a row with edits (trim, crop, effects) goes only after the user
  // confirms.
  void RemoveCurrentRow(bool ask = false);
  // Ctrl+A: every row that can be checked is checked (not during a run).
  void CheckAllRows();
  void OpenCurrentInfo();

  const ListViewState& State() const { return state_; }
  // The row controls shown: those whose request (ClipRequested, CropRequested,
  // EffectRequested, PreviewRequested) something receives. The others are
  // not drawn, not hit and left out of the row menu.
  ListViewState::Offered OfferedControls() const;
  TaskRowPainter& Painter() { return painter_; }

  QListWidget* ListBox_item = nullptr;
  QMenu* PopupMenu_list = nullptr;
  QAction *Preview1 = nullptr, *N1 = nullptr, *Retry1 = nullptr, *Remove1 = nullptr, *Clear1 = nullptr,
          *N2 = nullptr, *Edit2 = nullptr, *N3 = nullptr, *OpenFildLocation1 = nullptr,
          *SourceFileInformation1 = nullptr, *N4 = nullptr, *CopyURL1 = nullptr, *GotoSourcePage1 = nullptr;
  QTimer* ANi_Timer = nullptr;

 signals:
  // Trim, crop, effects, preview and source information of item `item`.
  void ClipRequested(int item);
  void CropRequested(int item);
  void EffectRequested(int item);
  // `prepare_subtitle`: a thumbnail click, which prepares the item's
  // subtitle first and shows "Subtitle is load failed." when that fails.
  void PreviewRequested(int item, bool prepare_subtitle);
  void SourceInfoRequested(int item);
  // Start the failed download of item `item` again.
  void RetryRequested(int item);
  // Show `path` selected in the file manager.
  void ShowFileRequested(const QString& path);
  // An item was removed or the list cleared.
  void ListChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  void CreatePopupMenu();
  bool Run() const { return run_active_ && run_active_(); }
  int Scroll() const;
  void UpdateScrollRange();
  void RemoveCurrent();
  void ClearAll();
  void ShowItemList(int row, bool subtitles);
  void ItemListClicked(int index);
  void ChooseSubtitleFile(TDVDItem& item);
  void OpenEditDialog(UpAction action, RowPart part, int row);
  void ShowPopup(const QPoint& global);
  void OpenFileLocation();
  void FadeTick();
  void SyncOffers() { state_.Offers = OfferedControls(); }

  TaskList& list_;
  ui::TVexScrollBar* scroll_bar_;
  tasks::TaskListHost* core_view_ = nullptr;
  std::function<bool()> run_active_;
  std::function<bool()> clear_enabled_;
  std::function<QString()> choose_subtitle_;
  std::function<bool(int, const QString&)> load_subtitle_;
  ListViewState state_;
  TaskRowPainter painter_;
  QPixmap background_;
};

}  // namespace tasks::windows
