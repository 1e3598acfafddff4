/*
 * Shows the downloaded files as a scrolling list painted by hand on one plain widget, and runs the
 * commands of its rows. The event filter turns a mouse position into a row and a spot inside it,
 * then selects the row or calls its command; the menu reaches the same commands through
 * DownloadedRow. Scan fills DownloadedFiles, and closing the window clears ScanDone so that the
 * next RunFor queues another scan. Whatever concerns the rest of the program goes through the
 * host_ callbacks, which are tested before use. After the list changes length, UpdateScrollRange
 * must run to bring the scroll bar and picture back in step.
 */
#include "download/windows/downloads_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <filesystem>

#include "download/downloaded_files.h"
#include "tasks/text_helpers.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"

namespace download {
namespace fs = std::filesystem;
namespace {

// The scroll bar is placed from this width as well: it starts at 2 + 874 + 2 = 878 and ends at 895
// of the window's 900 pixels.
constexpr int kListWidth = 874;
constexpr int kListHeight = 568;
constexpr int kTop = 27;

QString Q(const std::string& s) { return QString::fromStdString(s); }

enum class Spot { None, Thumbnail, Delete, Folder, Convert };

// Which part of row `row_top` a point of the list is over.
Spot SpotAt(QPoint p, int row_top) {
  // The boxes are a little larger than the symbols DrawActions paints, so a near miss still
  // counts: the cross spans x 855 to 866 but answers from 853 to 868. Move a symbol and its box
  // together.
  const int y = p.y() - row_top;
  if (p.x() >= 8 && p.x() <= 112 && y >= 2 && y < 82) return Spot::Thumbnail;
  if (p.x() >= 853 && p.x() <= 868 && y >= 10 && y < 27) return Spot::Delete;
  if (p.x() >= 796 && p.x() <= 830 && y >= 30 && y < 66) return Spot::Folder;
  if (p.x() >= 752 && p.x() <= 786 && y >= 30 && y < 66) return Spot::Convert;
  return Spot::None;
}

// Drawn once per state in the constructor and then copied for the rows. The gradient covers the
// whole pixmap, which Qt creates uninitialised, and the line at y 84 separates a row from the
// next.
QPixmap RowBackground(bool selected) {
  QPixmap pm(870, 85);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, 85);
  g.setColorAt(0, selected ? QColor(0xDC, 0xEA, 0xFB) : QColor(0xFA, 0xFB, 0xFD));
  g.setColorAt(1, selected ? QColor(0xC4, 0xDB, 0xF6) : QColor(0xEE, 0xF1, 0xF5));
  p.fillRect(pm.rect(), g);
  p.setPen(QColor(0xD5, 0xDB, 0xE3));
  p.drawLine(0, 84, 869, 84);
  return pm;
}

// The level runs from 0 to 255 and becomes the opacity, so the resting 80 gives about 0.31. Save
// and restore keep that opacity from reaching whatever is painted next.
void DrawPlaySymbol(QPainter& p, QRect area, int level) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(level / 255.0);
  const QPoint c = area.center();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 150));
  p.drawEllipse(c, 18, 18);
  QPainterPath tri;
  tri.moveTo(c.x() - 6, c.y() - 10);
  tri.lineTo(c.x() + 11, c.y());
  tri.lineTo(c.x() - 6, c.y() + 10);
  tri.closeSubpath();
  p.fillPath(tri, Qt::white);
  p.restore();
}

// The row's three action buttons.
void DrawActions(QPainter& p, int top) {
  // The x positions are fixed in list coordinates and just the row's top varies. SpotAt holds the
  // matching boxes.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x88, 0x94), 2));
  p.drawLine(855, top + 12, 866, top + 23);  // delete: a cross
  p.drawLine(866, top + 12, 855, top + 23);
  p.setPen(QPen(QColor(0x3A, 0x7B, 0xD5), 1.5));
  p.setBrush(QColor(0xF6, 0xC8, 0x5F));
  p.drawRoundedRect(QRectF(798, top + 38, 30, 22), 2, 2);  // open folder
  p.setBrush(QColor(0x3A, 0x7B, 0xD5));
  QPainterPath arrow;  // convert to ...
  arrow.moveTo(756, top + 42);
  arrow.lineTo(772, top + 42);
  arrow.lineTo(772, top + 36);
  arrow.lineTo(784, top + 48);
  arrow.lineTo(772, top + 60);
  arrow.lineTo(772, top + 54);
  arrow.lineTo(756, top + 54);
  arrow.closeSubpath();
  p.drawPath(arrow);
  p.restore();
}

}  // namespace

// The decoder is kept as a reference and must outlive the window. The child widgets, timer and
// menu have this window as their parent, so Qt deletes them with it.
TForm_downloadfile::TForm_downloadfile(engine::TFFDecoder& decoder, DownloadsHost host, QWidget* parent)
    : ui::CardDialog("Download File", QSize(900, 600), parent), decoder_(decoder), host_(std::move(host)) {
  setObjectName("TForm_downloadfile");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Folder = DownloadFolder();
  list_1_ = RowBackground(false);
  list_2_ = RowBackground(true);

  PaintBox1 = new QWidget(this);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setGeometry(2, kTop, kListWidth, kListHeight);
  // Without tracking, Qt reports moves just while a button is down, and hovering would have no
  // effect.
  PaintBox1->setMouseTracking(true);
  // Qt no longer clears the widget before a paint, so PaintList has to fill the whole area itself.
  PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
  // PaintBox1 is a bare QWidget; its painting and mouse handling take place in eventFilter.
  PaintBox1->installEventFilter(this);

  VexScrollBar1 = new ui::TVexScrollBar(this);
  VexScrollBar1->setObjectName("VexScrollBar1");
  VexScrollBar1->setGeometry(2 + kListWidth + 2, kTop, 17, 572);
  // The empty qOverload picks the update slot without arguments, so a scroll repaints the whole
  // list.
  connect(VexScrollBar1, &ui::TVexScrollBar::PositionChanged, PaintBox1, qOverload<>(&QWidget::update));

  close_button_->setObjectName("yyysys_max");

  ANi_Timer = new QTimer(this);
  ANi_Timer->setObjectName("ANi_Timer");
  ANi_Timer->setInterval(50);
  connect(ANi_Timer, &QTimer::timeout, this, [this] {
    // Fades the play symbol by 20 per tick, clamped to 80 and 255. From 80 it climbs 100, 120 and
    // so on to 240, then 255: nine ticks of 50 ms.
    const int target = hover_thumb_ ? 255 : 80;
    PlayHoverLevel =
        target > PlayHoverLevel ? std::min(255, PlayHoverLevel + 20) : std::max(80, PlayHoverLevel - 20);
    // Stopping at the target spares an idle window the repaints; mouse moves and Leave start the
    // timer again.
    if (PlayHoverLevel == target) ANi_Timer->stop();
    PaintBox1->update();
  });

  PopupMenu_list = new QMenu(this);
  PopupMenu_list->setObjectName("PopupMenu_list");
  auto item = [this](const char* name, const char* caption, std::function<void(int)> run) {
    QAction* a = PopupMenu_list->addAction(caption);
    a->setObjectName(name);
    // DownloadedRow is read when the entry is chosen, not when the menu is built. It may be -1,
    // which is why the commands that take a row check its range.
    connect(a, &QAction::triggered, this, [this, run] { run(DownloadedRow); });
    return a;
  };
  Preview1 = item("Preview1", " Preview", [this](int r) { PreviewRow(r); });
  PopupMenu_list->addSeparator();
  // False leaves the task rows of a deleted file alone; the row's own delete button passes true.
  Remove1 = item("Remove1", " Remove", [this](int r) { DeleteRow(r, false); });
  PopupMenu_list->addSeparator();
  OpenFileLocation1 = item("OpenFileLocation1", " Open File Location", [this](int r) { OpenLocation(r); });
  SourceFileInformation1 =
      item("SourceFileInformation1", " Source File Information", [this](int r) { ShowInformation(r); });
  PopupMenu_list->addSeparator();
  CopyURL1 = item("CopyURL1", " Copy URL", [this](int r) { CopyUrl(r); });
  GotoSourcePage1 = item("GotoSourcePage1", " Go to Source Page", [this](int r) { GoToPage(r); });
  PopupMenu_list->addSeparator();
  Clear1 = item("Clear1", " Clear", [this](int) { ClearAll(); });
  UpdateScrollRange();
}

TForm_downloadfile::~TForm_downloadfile() = default;

// A zero timer fires from the event loop and not inside this call, so Scan cannot run before
// RunCentred is entered. When ScanDone is already set, the list is shown as it stands.
int TForm_downloadfile::RunFor(QWidget* over) {
  if (!ScanDone) {
    // The scan waits for the window to be on screen, as its wait card does.
    QTimer::singleShot(0, this, [this] { Scan(); });
  }
  return RunCentred(over);
}

void TForm_downloadfile::Scan() {
  ScanDone = true;
  if (host_.BeginWait) host_.BeginWait();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The callback tells the scan which paths are listed already, comparing the full path text
  // exactly. It walks the list for each question.
  FolderScan scan = ScanFolder(decoder_, Folder, [this](const std::string& path) {
    for (const auto& f : DownloadedFiles)
      if (f->SourcePath == path) return true;
    return false;
  });
  // The new items move to the end, so existing rows keep their indexes and DownloadedRow stays
  // valid.
  for (auto& item : scan.Added) DownloadedFiles.push_back(std::move(item));
  // The wait cursor and the host's wait display are taken back before the message below, which
  // needs an answer from the user.
  QApplication::restoreOverrideCursor();
  if (host_.EndWait) host_.EndWait();
  UpdateScrollRange();
  if (!scan.Unrecognised.empty())
    ui::ShowMessage(ui::TForm_Tips::kNotice, Q(UnrecognisedMessage(scan.Unrecognised)));
  // Selects the last row, the newest addition if there was one. An empty list gives 0 - 1 = -1,
  // which means no selection.
  Select(int(DownloadedFiles.size()) - 1);
}

int TForm_downloadfile::ScrollPosition() const { return VexScrollBar1->Position(); }

// Call this after rows are added or removed. The repaint is explicit because the rows can change
// while the scroll position stays the same.
void TForm_downloadfile::UpdateScrollRange() {
  const int total = ListHeight(int(DownloadedFiles.size()));
  VexScrollBar1->SetVisibleHeight(kViewHeight + 1);
  VexScrollBar1->SetMaxHeight(total);
  PaintBox1->update();
}

// A row past the end becomes -1. Negative values pass through unchanged, so callers use -1 for
// none.
void TForm_downloadfile::Select(int row) {
  DownloadedRow = row < int(DownloadedFiles.size()) ? row : -1;
  PaintBox1->update();
}

// The row must be valid, as nothing is checked here. The bare file name is also the key under
// which PageOf is asked for the source page.
std::string TForm_downloadfile::NameOf(int row) const {
  return fs::path(DownloadedFiles[size_t(row)]->SourcePath).filename().string();
}

// Must run inside a paint event of PaintBox1, since Qt lets a painter open on a widget just then.
void TForm_downloadfile::PaintList() {
  QPainter p(PaintBox1);
  p.fillRect(PaintBox1->rect(), Qt::white);
  const int scroll = ScrollPosition();
  const int first = scroll / kRowHeight;
  QFont font("Arial");
  font.setPixelSize(14);
  p.setFont(font);
  const QFontMetrics fm(font);
  // Eight rows are enough for the worst case: with 84 pixels of the first row scrolled off, it
  // starts at -79 and the eighth at 516, still within the 568 visible pixels.
  for (int i = first, n = 0; i < int(DownloadedFiles.size()) && n < 8; ++i, ++n) {
    const tasks::TDVDItem& item = *DownloadedFiles[size_t(i)];
    // At scroll 100 the first row is 100 / 85 = 1 and its top is 5 - 15 = -10. spot_of in
    // eventFilter gets the same -10 from 5 + 85 - 100; the two formulas must agree or clicks land
    // beside the symbols.
    const int top = 5 - scroll % kRowHeight + n * kRowHeight;
    p.drawPixmap(2, top, i == DownloadedRow ? list_2_ : list_1_);
    p.setPen(QColor(50, 50, 50));
    p.drawText(QRect(120, top + 5, 600 - 120, 18), Qt::AlignLeft,
               fm.elidedText("File Name :", Qt::ElideRight, 480));
    // A font wider than Arial pushes the name right rather than over the label.
    const int name_x = std::max(175, 120 + fm.horizontalAdvance("File Name :") + 6);
    // The name ends at x 735, ahead of the convert button's box at 752, and is shortened with dots
    // if it is longer.
    p.drawText(QRect(name_x, top + 5, 735 - name_x, 18), Qt::AlignLeft,
               fm.elidedText(Q(NameOf(i)), Qt::ElideRight, 735 - name_x));
    // Given a point, drawText takes it as the baseline, so the ascent is added to place the top of
    // the text.
    p.drawText(120, top + 25 + fm.ascent(), "Format     : " + Q(item.SourceExt));
    p.drawText(120, top + 41 + fm.ascent(), "Duration   : " + Q(item.DurationText));
    p.drawText(120, top + 57 + fm.ascent(),
               QString("Resolution: %1 x %2").arg(item.SourceWidth).arg(item.SourceHeight));
    const QRect thumb(4, top + 2, 106, 80);
    if (!item.Thumbnail.isNull()) p.drawImage(thumb.topLeft(), item.Thumbnail);
    // Just the hovered row follows the fading level; the others rest at 80.
    DrawPlaySymbol(p, thumb, i == hover_row_ ? PlayHoverLevel : 80);
    DrawActions(p, top);
  }
}

// Returning true ends the event here, false lets PaintBox1 handle it too. Events of other watched
// objects go to the base class.
bool TForm_downloadfile::eventFilter(QObject* watched, QEvent* event) {
  if (watched != PaintBox1) return ui::CardDialog::eventFilter(watched, event);
  const int scroll = ScrollPosition();
  // RowAt knows nothing of the list's length, so a point below the last file is turned into -1
  // here.
  auto row_of = [&](QPoint pos) {
    int r = RowAt(pos.y(), scroll);
    return r >= 0 && r < int(DownloadedFiles.size()) ? r : -1;
  };
  auto spot_of = [&](QPoint pos, int row) {
    return row < 0 ? Spot::None : SpotAt(pos, 5 + row * kRowHeight - scroll);
  };
  switch (event->type()) {
    case QEvent::Paint:
      PaintList();
      return true;
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint pos = e->position().toPoint();
      const int row = row_of(pos);
      const Spot spot = spot_of(pos, row);
      // The level belongs to one row at a time. Resetting it makes a newly entered row start from
      // rest instead of taking over the old row's brightness.
      if (row != hover_row_) PlayHoverLevel = 80;
      hover_row_ = row;
      hover_thumb_ = spot == Spot::Thumbnail;
      PaintBox1->setCursor(hover_thumb_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
      ANi_Timer->start();
      const char* hint = spot == Spot::Delete    ? "Delete"
                         : spot == Spot::Folder  ? "Open folder"
                         : spot == Spot::Convert ? "Convert to ..."
                                                 : nullptr;
      if (hint)
        QToolTip::showText(e->globalPosition().toPoint(), hint, PaintBox1);
      else
        QToolTip::hideText();
      return true;
    }
    case QEvent::Leave:
      // hover_row_ is kept on purpose of the fade: the symbol of the row just left dims step by
      // step back to 80.
      hover_thumb_ = false;
      ANi_Timer->start();
      return false;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint pos = e->position().toPoint();
      const int row = row_of(pos);
      if (row < 0) return true;
      // Selection comes before the button test, so a right press already marks the row whose menu
      // opens on release.
      Select(row);
      if (e->button() != Qt::LeftButton) return true;
      // DeleteRow and ConvertRow may remove the row, so the index must not be used after this
      // switch.
      switch (spot_of(pos, row)) {
        case Spot::Delete:
          DeleteRow(row, true);
          break;
        case Spot::Folder:
          OpenLocation(row);
          break;
        case Spot::Convert:
          ConvertRow(row);
          break;
        case Spot::Thumbnail:
          PreviewRow(row);
          break;
        case Spot::None:
          break;
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint pos = e->position().toPoint();
      const int row = row_of(pos);
      // The first click of a double click arrives as an ordinary press and has run the spot's
      // command by now. Previewing just outside the spots avoids acting twice.
      if (row >= 0 && spot_of(pos, row) == Spot::None) PreviewRow(row);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const int row = row_of(e->position().toPoint());
      if (e->button() == Qt::RightButton && row >= 0) PopupAt(row, e->globalPosition().toPoint());
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      // A list that fits the view does not scroll. Otherwise one wheel notch, 120 units, moves 30
      // pixels; a delta of -120 adds 30 and so goes down.
      if (VexScrollBar1->MaxHeight() > VexScrollBar1->VisibleHeight())
        VexScrollBar1->SetPosition(ScrollPosition() - e->angleDelta().y() / 120 * 30);
      return true;
    }
    default:
      return false;
  }
}

// The row is selected first because the menu entries act on DownloadedRow. popup returns at once
// and the chosen command runs later.
void TForm_downloadfile::PopupAt(int row, const QPoint& global) {
  Select(row);
  PopupMenu_list->popup(global);
}

// The row must be valid. Its item is destroyed, so pointers to it end here. With three rows and
// the last selected, removing it moves the selection to 1; removing the sole row leaves -1.
void TForm_downloadfile::RemoveRow(int row) {
  DownloadedFiles.erase(DownloadedFiles.begin() + row);
  if (DownloadedRow >= int(DownloadedFiles.size())) DownloadedRow = int(DownloadedFiles.size()) - 1;
  UpdateScrollRange();
}

// Leaves DownloadedFiles untouched, which lets ClearAll call it in a plain index loop.
bool TForm_downloadfile::DeleteFileOf(int row, bool touch_tasks) {
  const std::string path = DownloadedFiles[size_t(row)]->SourcePath;
  std::error_code ec;
  // remove also answers false for a file that was not there. The tasks and the folder's record are
  // dropped just after the file has really gone.
  if (!fs::remove(path, ec) || ec) return false;
  if (touch_tasks && host_.RemoveTasksOf) host_.RemoveTasksOf(path);
  ForgetDownload(Folder, fs::path(path).filename().string());
  return true;
}

void TForm_downloadfile::DeleteRow(int row, bool touch_tasks) {
  if (row < 0 || row >= int(DownloadedFiles.size())) return;
  if (!ui::ShowMessage(ui::TForm_Tips::kQuestionWithCheck, "Are you sure yout want to delete the item?"))
    return;
  // The tick box is read from the dialog after the question has been answered. Without the tick
  // the row goes and the file stays on disk.
  ui::TForm_Tips* tips = ui::MessageDialog();
  if (tips && tips->DeleteSourceChecked()) DeleteFileOf(row, touch_tasks);
  RemoveRow(row);
}

void TForm_downloadfile::OpenLocation(int row) {
  if (row < 0 || row >= int(DownloadedFiles.size())) return;
  const std::string& path = DownloadedFiles[size_t(row)]->SourcePath;
  if (QFileInfo::exists(Q(path)) && host_.ShowFileInFolder) host_.ShowFileInFolder(path);
}

void TForm_downloadfile::ConvertRow(int row) {
  if (row < 0 || row >= int(DownloadedFiles.size())) return;
  // A false answer from the host means that the file could not be opened, and leads to the offer
  // to remove the row.
  if (host_.ConvertDownloaded && host_.ConvertDownloaded(DownloadedFiles[size_t(row)]->SourcePath)) return;
  if (!ui::ShowMessage(ui::TForm_Tips::kQuestion,
                       "This video does not exist, would you like to remove this item?"))
    return;
  // The missing file's row goes, and the folder is read again for the rest.
  RemoveRow(row);
  ScanDone = false;
  Scan();
}

void TForm_downloadfile::PreviewRow(int row) {
  if (row < 0 || row >= int(DownloadedFiles.size()) || !host_.Preview) return;
  // The pointers are borrowed from DownloadedFiles and hold as long as the list is not changed.
  // They keep the row order, so the row serves as the index into them.
  std::vector<tasks::TDVDItem*> list;
  for (auto& f : DownloadedFiles) list.push_back(f.get());
  host_.Preview(std::move(list), row);
  PaintBox1->update();
}

void TForm_downloadfile::ShowInformation(int row) {
  if (row >= 0 && row < int(DownloadedFiles.size()) && host_.ShowSourceInfo)
    host_.ShowSourceInfo(*DownloadedFiles[size_t(row)]);
}

void TForm_downloadfile::CopyUrl(int row) {
  if (row < 0 || row >= int(DownloadedFiles.size())) return;
  QApplication::clipboard()->setText(Q(PageOf(Folder, NameOf(row))));
}

void TForm_downloadfile::GoToPage(int row) {
  if (row < 0 || row >= int(DownloadedFiles.size())) return;
  // The scheme is compared regardless of case. Other text, an empty answer included, ends the
  // command without a message.
  const QString page = Q(PageOf(Folder, NameOf(row)));
  // The page comes from a file anyone may edit: only web addresses open.
  if (!page.startsWith("http://", Qt::CaseInsensitive) && !page.startsWith("https://", Qt::CaseInsensitive))
    return;
  if (host_.OpenPage) host_.OpenPage(page.toStdString());
}

void TForm_downloadfile::ClearAll() {
  if (DownloadedFiles.empty()) return;
  if (!ui::ShowMessage(ui::TForm_Tips::kQuestionWithCheck, "Are you sure yout want to delete all the items?"))
    return;
  ui::TForm_Tips* tips = ui::MessageDialog();
  // One tick decides for the whole list. The rows are cleared in one go afterwards, so the indexes
  // stay valid during the loop.
  if (tips && tips->DeleteSourceChecked())
    for (int i = 0; i < int(DownloadedFiles.size()); ++i) DeleteFileOf(i, true);
  DownloadedFiles.clear();
  DownloadedRow = -1;
  UpdateScrollRange();
}

void TForm_downloadfile::closeEvent(QCloseEvent* event) {
  // This and done both clear the flag, so either way of closing leads to a new scan. The rows are
  // kept, and the scan has just the new files to add.
  ScanDone = false;
  ui::CardDialog::closeEvent(event);
}

void TForm_downloadfile::done(int r) {
  ScanDone = false;
  ui::CardDialog::done(r);
}

}  // namespace download
