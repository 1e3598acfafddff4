/*
 * Shows the task list and turns mouse, wheel and menu input into changes of the list or signals to
 * the window around it. Press, move and release go with the scroll offset and run state to
 * ListMouseDown, ListMouseMove and ListMouseUp, which share state_ and return an outcome that the
 * handler carries out. Most actions work on the list's CurrentTask rather than on a row number, so
 * that field has to be right before they run. Removals go through the core functions and end with
 * ListChanged, once list, hover row and scroll bar agree again.
 */
#include "tasks/windows/task_list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include "settings/user_folders.h"
#include "tasks/list_popup.h"
#include "tasks/list_row_text.h"
#include "tasks/task_removal.h"
#include "ui/chooser_folder.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_scroll_bar.h"

namespace tasks::windows {
namespace {

// Any button besides right and left, a side button for example, counts as the middle one.
MouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::kRight;
  if (b == Qt::LeftButton) return MouseButton::kLeft;
  return MouseButton::kMiddle;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TaskListView::TaskListView(TaskList& list, ui::TVexScrollBar* scroll_bar, QWidget* parent)
    : QWidget(parent), list_(list), scroll_bar_(scroll_bar) {
  setObjectName("PaintBox1");
  setFixedSize(kListWidth, kListHeight);
  setMouseTracking(true);
  // Qt no longer clears the widget before painting, so paintEvent has to cover its whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPixmap back = ui::SkinPicture("main_back");
  // Cuts the part behind the list out of the window's picture; when the skin has none, background_
  // is left as it was.
  if (!back.isNull()) background_ = back.copy(1, 115, kListWidth, kListHeight);

  ANi_Timer = new QTimer(this);
  ANi_Timer->setInterval(50);
  connect(ANi_Timer, &QTimer::timeout, this, &TaskListView::FadeTick);

  // The drop-down list may reach below the list, so it lives in the window.
  ListBox_item = new QListWidget(parent ? parent : this);
  ListBox_item->setObjectName("ListBox_item");
  ListBox_item->setCursor(Qt::PointingHandCursor);
  ListBox_item->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox_item->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox_item->hide();
  connect(ListBox_item, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* it) { ItemListClicked(ListBox_item->row(it)); });

  CreatePopupMenu();
  // The new position needs no copy here, since painting and hit testing read it from the bar
  // through Scroll().
  if (scroll_bar_) connect(scroll_bar_, &ui::TVexScrollBar::PositionChanged, this, [this] { update(); });
  // The default chooser, held as a function so that it can be replaced. A cancelled dialog yields
  // an empty name, which ChooseSubtitleFile takes as no choice.
  choose_subtitle_ = [this] {
    QString file = QFileDialog::getOpenFileName(
        window(), QString(), ui::ChooserFolder(),
        "All subtitle file.(*.ass *.srt);;Ass subtitle file.(*.ass);;Srt subtitle file.(*.srt)");
    ui::RememberChosenFile(file);
    return file;
  };
}

void TaskListView::CreatePopupMenu() {
  PopupMenu_list = new QMenu(this);
  PopupMenu_list->setObjectName("PopupMenu_list");
  auto item = [this](const char* name, const char* caption, auto slot) {
    QAction* a = PopupMenu_list->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  auto separator = [this](const char* name) {
    QAction* a = PopupMenu_list->addSeparator();
    a->setObjectName(name);
    return a;
  };
  // Looked up when an entry is triggered, not when the menu is built: the menu is made once and
  // serves whichever row is current later. The null checks in the entries cover a list that has no
  // current row by then.
  auto current = [this] { return list_.Current(); };
  Preview1 = item("Preview1", " Preview", [this, current] {
    // Download and run state are tested again here because either may change while the menu is
    // open. The false tells this request apart from the row's own preview control, which sends
    // true.
    TDVDItem* it = current();
    if (it && !it->Downloading && !Run()) emit PreviewRequested(list_.CurrentTask, false);
  });
  N1 = separator("N1");
  Retry1 = item("Retry1", " Retry", [this, current] {
    TDVDItem* it = current();
    if (it && it->Downloading && it->DownloadFailed) emit RetryRequested(list_.CurrentTask);
  });
  Remove1 = item("Remove1", " Remove", [this] { RemoveCurrent(); });
  Clear1 = item("Clear1", " Clear", [this] { ClearAll(); });
  N2 = separator("N2");
  Edit2 = item("Edit2", " Edit", [this, current] {
    // A converted or merged item is not edited from here either.
    TDVDItem* it = current();
    if (!it || !CanEdit(*it, Run()) || !HasPictures(*it)) return;
    emit EffectRequested(list_.CurrentTask);
    update();
  });
  N3 = separator("N3");
  OpenFildLocation1 = item("OpenFildLocation1", " Open File Location", [this] { OpenFileLocation(); });
  SourceFileInformation1 = item("SourceFileInformation1", " Source File Information", [this, current] {
    if (current()) emit SourceInfoRequested(list_.CurrentTask);
  });
  N4 = separator("N4");
  CopyURL1 = item("CopyURL1", " Copy URL", [current] {
    if (TDVDItem* it = current()) {
      QApplication::clipboard()->clear();
      QApplication::clipboard()->setText(Q(it->SourcePage));
    }
  });
  GotoSourcePage1 = item("GotoSourcePage1", " Go to Source Page", [current] {
    if (TDVDItem* it = current()) QDesktopServices::openUrl(QUrl(Q(it->SourcePage)));
  });
}

// A control is offered exactly when something is connected to its signal. Connecting a slot is
// therefore all it takes to switch a feature on, and a window without, say, a crop dialog offers
// no Crop.
ListViewState::Offered TaskListView::OfferedControls() const {
  ListViewState::Offered o;
  o.Clip = isSignalConnected(QMetaMethod::fromSignal(&TaskListView::ClipRequested));
  o.Crop = isSignalConnected(QMetaMethod::fromSignal(&TaskListView::CropRequested));
  o.Effect = isSignalConnected(QMetaMethod::fromSignal(&TaskListView::EffectRequested));
  o.Preview = isSignalConnected(QMetaMethod::fromSignal(&TaskListView::PreviewRequested));
  return o;
}

int TaskListView::Scroll() const { return scroll_bar_ ? scroll_bar_->Position() : 0; }

// Called from paintEvent as well as Repaint, so rows added or removed elsewhere reach the scroll
// bar with the next painting.
void TaskListView::UpdateScrollRange() {
  if (!scroll_bar_) return;
  ScrollRange range = ListScrollRange(list_.count(), height());
  scroll_bar_->SetVisibleHeight(range.Visible);
  scroll_bar_->SetMaxHeight(range.Max);
}

void TaskListView::SetListHeight(int h) {
  setFixedSize(kListWidth, h);
  if (scroll_bar_) scroll_bar_->SetPosition(0);
  Repaint();
}

void TaskListView::Repaint() {
  UpdateScrollRange();
  update();
}

void TaskListView::paintEvent(QPaintEvent*) {
  SyncOffers();
  // Has to come before Scroll() is read below, so that the picture uses the position the bar holds
  // after learning the current range.
  UpdateScrollRange();
  QImage picture = painter_.PaintList(list_, state_, Scroll(), Run(), background_, height());
  QPainter p(this);
  p.drawImage(0, 0, picture);
}

void TaskListView::mouseMoveEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  SyncOffers();
  QToolTip::hideText();
  MoveOutcome m = ListMouseMove(state_, list_, pt.x(), pt.y(), Scroll(), Run());
  setCursor(m.HandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!m.Hint.empty()) QToolTip::showText(e->globalPosition().toPoint(), Q(m.Hint), this);
  // Starting an active QTimer restarts its interval. Without the check, moves arriving faster than
  // every 50 ms would keep putting off the tick and the fade would stand still.
  if (m.StartFade && !ANi_Timer->isActive()) ANi_Timer->start();
  update();
}

void TaskListView::FadeTick() {
  // FadeStep returns false when no further step is needed; the timer then rests until a mouse move
  // asks for a new fade.
  if (!FadeStep(state_)) ANi_Timer->stop();
  update();
}

void TaskListView::mousePressEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  SyncOffers();
  // Closes a list left open by an earlier press. It must stay ahead of the switch below, which may
  // open the list again for this press.
  HideItemList();
  DownOutcome d = ListMouseDown(state_, list_, ButtonOf(e->button()), pt.x(), pt.y(), Scroll(), Run());
  if (d.Row < 0) return;
  if (d.HandCursor) setCursor(Qt::PointingHandCursor);
  // RemoveCurrent takes out the row at CurrentTask, not d.Row, so it relies on ListMouseDown
  // having made the pressed row current. Returning here keeps d.Row from being used once its
  // record is gone.
  if (d.Action == DownAction::kRemove) {
    RemoveCurrent();
    return;
  }
  update();
  switch (d.Action) {
    case DownAction::kPreview:
      emit PreviewRequested(d.Row, true);
      break;
    case DownAction::kShowAudioList:
      ShowItemList(d.Row, false);
      break;
    case DownAction::kShowSubtitleList:
      ShowItemList(d.Row, true);
      break;
    default:
      break;
  }
}

void TaskListView::mouseReleaseEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  SyncOffers();
  UpOutcome u = ListMouseUp(state_, list_, ButtonOf(e->button()), pt.x(), pt.y(), Scroll(), Run());
  if (u.HandCursor) setCursor(Qt::PointingHandCursor);
  if (u.Action == UpAction::kPopup)
    ShowPopup(e->globalPosition().toPoint());
  else if (u.Action != UpAction::kNone)
    OpenEditDialog(u.Action, u.Part, u.Row);
  else if (u.Part != RowPart::kNone)
    update();
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is a press as well.
  mousePressEvent(e);
  // Fetched after the press has been handled, because that press may have removed the row or made
  // another one current.
  TDVDItem* it = list_.Current();
  // The arrow shape stands for a pointer that is not over a control: moves and presses set the
  // hand there. A double click on a button thus does not open the preview as well.
  if (state_.Offers.Preview && cursor().shape() == Qt::ArrowCursor && it && !it->Downloading &&
      e->button() == Qt::LeftButton)
    emit PreviewRequested(list_.CurrentTask, false);
}

void TaskListView::wheelEvent(QWheelEvent* e) {
  WheelScroll(e->angleDelta().y() > 0);
  e->accept();
}

void TaskListView::WheelScroll(bool away) {
  HideItemList();
  // Scrolls only when the rows do not all fit. One turn moves 30 pixels, from 60 to 30 when turned
  // away; the limits at both ends are left to SetPosition.
  if (scroll_bar_ && scroll_bar_->VisibleHeight() < scroll_bar_->MaxHeight())
    scroll_bar_->SetPosition(scroll_bar_->Position() + (away ? -30 : 30));
  update();
}

void TaskListView::HideItemList() { ListBox_item->hide(); }

void TaskListView::RemoveCurrentRow(bool ask) {
  const TDVDItem* it = list_.Current();
  if (Run() || !it) return;
  // Asks only when the row carries edits that would be lost. A running download brings its own
  // question in RemoveCurrent, so a row with both can ask twice.
  if (ask && (ClipLit(*it) || CropLit(*it) || EffectLit(*it)) &&
      !ui::ShowMessage(ui::TForm_Tips::kQuestion, "Remove this file and its trim, crop and effect settings?"))
    return;
  RemoveCurrent();
}

void TaskListView::CheckAllRows() {
  if (Run()) return;
  for (int i = 0; i < list_.count(); ++i)
    if (CanToggleCheck(list_[i], false)) list_[i].Checked = true;
  update();
}

void TaskListView::OpenCurrentInfo() {
  const TDVDItem* it = list_.Current();
  if (it && !Run() && !it->Downloading) emit SourceInfoRequested(list_.CurrentTask);
}

void TaskListView::OpenEditDialog(UpAction action, RowPart part, int row) {
  // Schedules a repaint so that the released button can be drawn while a dialog is open.
  update();
  if (action == UpAction::kClip) emit ClipRequested(row);
  if (action == UpAction::kCrop) emit CropRequested(row);
  if (action == UpAction::kEffect) emit EffectRequested(row);
  // With a directly connected slot that runs its dialog modally, emit returns only after the
  // dialog has closed. This call must therefore stay behind the emits.
  EditDialogClosed(state_, part);
  update();
}

void TaskListView::RemoveCurrent() {
  // A running download is lost with its row: ask first.
  if (const TDVDItem* it = list_.Current();
      it && DownloadRunning(*it) && !ui::ShowMessage(ui::TForm_Tips::kQuestion, kRemoveDownloadQuestion))
    return;
  // Stands in when no host has been set, so the core functions can take a reference without null
  // checks.
  tasks::NoTaskListHost none;
  RemoveTaskItem(list_, core_view_ ? *core_view_ : none);
  // With row 2 of three hovered, a removal leaves a count of 2 and the hover is dropped; a smaller
  // row number is still valid and stays.
  if (state_.HoverRow >= list_.count()) state_.HoverRow = -1;
  Repaint();
  emit ListChanged();
}

void TaskListView::ClearAll() {
  tasks::NoTaskListHost none;
  ClearTaskList(list_, core_view_ ? *core_view_ : none);
  state_.HoverRow = -1;
  HideItemList();
  if (scroll_bar_) scroll_bar_->SetPosition(0);
  Repaint();
  emit ListChanged();
}

void TaskListView::ShowItemList(int row, bool subtitles) {
  const TDVDItem& item = list_[row];
  const auto& entries = subtitles ? item.Subtitles : item.AudioTracks;
  const auto& titles = subtitles ? item.SubtitleTitles : item.AudioTitles;
  ListBox_item->clear();
  // Entries are added in their stored order without gaps, so a row of the box is directly the
  // AudioIndex or SubtitleIndex that ItemListClicked stores.
  for (size_t i = 0; i < entries.size(); ++i) ListBox_item->addItem(Q(ShownEntry(entries, titles, int(i))));
  // setGeometry counts from the box's parent. When that is the surrounding window, the list's own
  // position is added: at (1, 115), with a row top of 0, the audio box opens at x 1 + 153 = 154
  // and y 115 + 0 + 100 = 215.
  QPoint origin = ListBox_item->parentWidget() == this ? QPoint(0, 0) : pos();
  int rows_height = 0;
  for (int i = 0; i < ListBox_item->count(); ++i) rows_height += ListBox_item->sizeHintForRow(i);
  int height = rows_height + 2 * ListBox_item->frameWidth();
  // As wide as the longest entry, at least as wide as its box.
  const int width = std::max(subtitles ? 128 : 138,
                             ListBox_item->sizeHintForColumn(0) + 2 * ListBox_item->frameWidth() + 8);
  ListBox_item->setGeometry(origin.x() + (subtitles ? 296 : 153), origin.y() + RowTop(row, Scroll()) + 100,
                            width, std::max(height, 4));
  ListBox_item->show();
  ListBox_item->raise();
}

void TaskListView::ItemListClicked(int index) {
  TDVDItem* item = list_.Current();
  if (item && index >= 0) {
    // The box itself does not know which list it shows; state_ does, and it must still match the
    // last ShowItemList call.
    if (!state_.ListShowsSubtitles) {
      item->AudioIndex = index;
    } else {
      item->SubtitleIndex = index;
      // The entry is recognised by its text, so whatever fills Subtitles has to use exactly this
      // wording. The index is already set at this point; ChooseSubtitleFile puts it back to 0, the
      // "None" entry, if no file gets loaded.
      if (size_t(index) < item->Subtitles.size() && item->Subtitles[size_t(index)] == "Add subtitle")
        ChooseSubtitleFile(*item);
    }
  }
  update();
  HideItemList();
}

void TaskListView::ChooseSubtitleFile(TDVDItem& item) {
  // Taken before the dialog opens, because its event loop can run other handlers that move
  // CurrentTask.
  int index = list_.CurrentTask;
  QString file = choose_subtitle_ ? choose_subtitle_() : QString();
  if (file.isEmpty()) {
    item.SubtitleIndex = 0;
    return;
  }
  // A missing loader counts as a failed load, so the user gets the message instead of a choice
  // without effect.
  bool loaded = load_subtitle_ && load_subtitle_(index, file);
  // The loader may have changed the list; look the item up again.
  if (!loaded) {
    if (TDVDItem* it = list_.Current()) it->SubtitleIndex = 0;
    ui::ShowMessage(0, "Subtitle is load failed.");
  }
}

void TaskListView::ShowPopup(const QPoint& global) {
  TDVDItem* item = list_.Current();
  if (!item) return;
  // Without a callback, Clear counts as enabled.
  bool clear = clear_enabled_ ? clear_enabled_() : true;
  ListPopupItems v = ListPopupVisibility(Run(), item->Downloading, clear);
  ListViewState::Offered offers = OfferedControls();
  v.Preview1 = v.Preview1 && offers.Preview;
  // The separator under Preview goes with it, or the menu would begin with a bare line.
  v.N1 = v.N1 && offers.Preview;
  // " Edit" opens the effects dialog: offered only where it can edit.
  v.Edit2 = v.Edit2 && offers.Effect && EditableItem(*item) && HasPictures(*item);
  Preview1->setVisible(v.Preview1);
  N1->setVisible(v.N1);
  Remove1->setVisible(v.Remove1);
  // A failed download is offered again, when something takes the request.
  Retry1->setVisible(item->Downloading && item->DownloadFailed && !Run() &&
                     isSignalConnected(QMetaMethod::fromSignal(&TaskListView::RetryRequested)));
  Clear1->setVisible(v.Clear1);
  Clear1->setEnabled(v.Clear1Enabled);
  N2->setVisible(v.N2);
  Edit2->setVisible(v.Edit2);
  N3->setVisible(v.N3);
  OpenFildLocation1->setVisible(v.OpenFildLocation1);
  SourceFileInformation1->setVisible(v.SourceFileInformation1);
  N4->setVisible(v.N4);
  CopyURL1->setVisible(v.CopyURL1);
  GotoSourcePage1->setVisible(v.GotoSourcePage1);
  // With every item hidden (during a run) there is nothing to pop up.
  if (!v.ShownNames().empty() || Retry1->isVisible()) PopupMenu_list->popup(global);
}

void TaskListView::OpenFileLocation() {
  TDVDItem* item = list_.Current();
  if (!item) return;
  QString path = Q(item->SourcePath);
  // A source that is not on the disk, such as one not yet downloaded, falls through to the
  // download folder.
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    emit ShowFileRequested(path);
    return;
  }
  QString folder = Q(settings::Folders().Download);
  // fromLocalFile builds a proper file URL; parsed as a plain URL, a Windows path would have its
  // drive letter read as the scheme.
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace tasks::windows
