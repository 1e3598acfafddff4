/*
 * Builds the list image from the back forwards: PaintList lays down the background, then for each
 * visible row the bitmap from PaintRow, then that row's overlays. PaintRow picks the back picture
 * and hands over to PaintDownloadRow or PaintItemRow, which take their wording from the text
 * helpers. Rows use coordinates of their own bitmap, while overlays use those of the list.
 * Pictures and the combined play overlay are kept between paints; the list and the view state are
 * only read.
 */
#include "tasks/windows/task_row_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "tasks/list_row_text.h"
#include "tasks/windows/task_row_fallbacks.h"
#include "ui/skin.h"

namespace tasks::windows {
namespace {

const QColor kTextColour(50, 50, 50);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The size is in pixels, not points, so that the text keeps to the fixed row layout at any screen
// resolution.
QFont RowFont(bool bold = false) {
  QFont f("Arial");
  f.setPixelSize(12);  // a 14-pixel line
  f.setBold(bold);
  return f;
}

// Text at (x, y) as its top-left corner.
void TextAt(QPainter& p, int x, int y, const QString& s) {
  p.drawText(QRect(x, y, 2000, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
}

// Text shortened with an ellipsis to fit (x1, y1)-(x2, y2).
void TextIn(QPainter& p, const QRect& r, const QString& s, Qt::Alignment align = Qt::AlignLeft) {
  // Measured with the painter's current font, so the font has to be set before the call; bold text
  // is shortened sooner.
  QString shown = p.fontMetrics().elidedText(s, Qt::ElideRight, r.width());
  p.drawText(r, align | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// Takes the right and bottom edges as exclusive. QRect's two-point constructor includes its second
// corner, hence the - 1: Box(151, 10, 600, 25) is 449 wide and 15 high.
QRect Box(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }

}  // namespace

TaskRowPainter::TaskRowPainter() = default;

const QPixmap& TaskRowPainter::Picture(const QString& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return *it;
  QPixmap pm = ui::SkinPicture(name);
  if (pm.isNull()) pm = RowFallbackPicture(name);
  return *pictures_.insert(name, pm);
}

const QImage& TaskRowPainter::PlayOverlay() {
  if (!play_overlay_.isNull()) return play_overlay_;
  // Format_ARGB32 is not premultiplied, so scaling the alpha alone leaves the colours right. With
  // a mask grey of 128, an alpha of 150 becomes 150 * 128 / 255 = 75.
  QImage play = Picture("play_image").toImage().convertToFormat(QImage::Format_ARGB32);
  QImage mask = Picture("play_mask_image").toImage().convertToFormat(QImage::Format_ARGB32);
  // The mask is white where the overlay shows; outside it nothing is drawn.
  for (int y = 0; y < play.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(play.scanLine(y));
    const auto* m = y < mask.height() ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
    for (int x = 0; x < play.width(); ++x) {
      // Pixels beyond a mask smaller than the picture count as black and vanish.
      int keep = m && x < mask.width() ? qGray(m[x]) : 0;
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * keep / 255);
    }
  }
  play_overlay_ = play;
  return play_overlay_;
}

QImage TaskRowPainter::PaintList(const TaskList& list, const ListViewState& state, int scroll, bool run,
                                 const QPixmap& background, int height) {
  QImage out(kListWidth, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(ui::kWindowBack));
  QPainter p(&out);
  if (!background.isNull()) p.drawPixmap(0, 0, background);
  if (list.empty()) return out;
  int first = FirstDrawnRow(scroll);
  for (int r = first; r < list.count() && r < first + kVisibleRows; ++r) {
    int top = RowTop(r, scroll);
    p.drawImage(kRowLeft, top, PaintRow(list, r, state, run));
    // Drawn after the row's image, which would otherwise cover them.
    PaintOverlays(p, list[r], r, top, state);
  }
  return out;
}

QImage TaskRowPainter::PaintRow(const TaskList& list, int row, const ListViewState& state, bool run) {
  const TDVDItem& item = list[row];
  QImage img(kRowWidth, kRowHeight, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  bool current = row == list.CurrentTask;
  QString back = item.Downloading ? (current ? "list_4" : "list_3") : (current ? "list_2" : "list_1");
  p.drawPixmap(0, 0, Picture(back));
  p.setPen(kTextColour);
  p.setFont(RowFont());
  if (item.Downloading) {
    PaintDownloadRow(p, item);
  } else {
    p.drawPixmap(145, 4, Picture(item.Checked ? "check_true" : "check_false"));
    PaintItemRow(p, item, row, state, run);
  }
  // The progress strip is blended over the texts of the row.
  if (item.Progress > 0 && item.Progress <= 100) {
    // Source and target have the same width, so the strip is uncovered from the left and not
    // stretched. A progress of 0 or above 100 draws none.
    int w = ProgressStripWidth(item.Progress);
    p.setOpacity(185 / 255.0);
    p.drawPixmap(QRect(144, 24, w, 52), Picture("task_progress"), QRect(0, 0, w, 52));
    p.setOpacity(1);
  }
  return img;
}

void TaskRowPainter::PaintDownloadRow(QPainter& p, const TDVDItem& item) {
  DownloadTexts t = DownloadTextsOf(item);
  TextIn(p, Box(151, 10, 600, 25), Q(t.FileName));
  // Format, status and remaining time share one line, set left, centred and right between x 151
  // and 600.
  TextAt(p, 151, 38, Q(t.Format));
  TextIn(p, Box(151, 38, 600, 60), Q(item.DownloadStatus), Qt::AlignHCenter);
  TextIn(p, Box(151, 38, 600, 60), Q(item.RemainingText), Qt::AlignRight);
  if (!item.Thumbnail.isNull()) p.drawImage(4, 1, item.Thumbnail);
  int w = DownloadBarWidth(item.DownloadPercent);
  // Unlike the progress strip, this scales the whole picture into the width w, so its full
  // gradient shows at any percentage.
  if (w > 0) p.drawPixmap(QRect(152, 60, w, 8), Picture("Progress_image"));
  TextAt(p, 151, 78, Q(t.Note));
}

void TaskRowPainter::PaintItemRow(QPainter& p, const TDVDItem& item, int row, const ListViewState& state,
                                  bool run) {
  RowTexts t = RowTextsOf(item);
  // Only the title turns bold for a highlighted item; the font is set back before the other texts.
  p.setFont(RowFont(item.Highlighted));
  TextIn(p, Box(170, 6, 680, 25), Q(t.Title));
  p.setFont(RowFont());
  TextAt(p, 155, 28, "Source File:");
  TextAt(p, 155, 42, Q(t.SourceFormat));
  TextAt(p, 250, 42, Q(t.SourceDuration));
  TextAt(p, 155, 57, Q(t.SourceSize));
  TextAt(p, 250, 57, Q(t.SourceResolution));
  TextAt(p, 470, 28, "Output File:");
  TextAt(p, 470, 42, Q(t.OutputFormat));
  TextAt(p, 570, 42, Q(t.OutputDuration));
  TextAt(p, 470, 57, Q(t.OutputSize));
  TextAt(p, 570, 57, Q(t.OutputResolution));
  PaintEditButtons(p, item, row, state, run);
  // The done picture takes the thumbnail's place. A thumbnail is stretched to 130 x 99 whatever
  // its proportions.
  if (item.Done)
    p.drawPixmap(3, 2, Picture("Image_done"));
  else if (!item.Thumbnail.isNull())
    p.drawImage(QRect(3, 2, 130, 99), item.Thumbnail);
  p.drawPixmap(143, 80, Picture("Image_audio"));
  p.drawPixmap(286, 80, Picture("Image_sub"));
  if (!t.ProgressText.empty()) TextAt(p, 410, 43, Q(t.ProgressText));
  // From x 490 the remaining time would run into the edit buttons; it ends
  // before them instead.
  TextIn(p, Box(424, 83, 608, 100), Q(item.RemainingText), Qt::AlignRight);
  TextIn(p, Box(162, 83, 258, 100), Q(t.Audio));
  TextIn(p, Box(303, 83, 388, 100), Q(t.Subtitle));
}

void TaskRowPainter::PaintEditButtons(QPainter& p, const TDVDItem& item, int row, const ListViewState& state,
                                      bool run) {
  const bool offered[] = {state.Offers.Clip, state.Offers.Crop, state.Offers.Effect};
  if (!offered[0] && !offered[1] && !offered[2]) return;
  // One picture replaces the whole group here, even when only some of the controls are offered.
  if (item.Merged || item.Done || run) {
    p.drawPixmap(616, 84, Picture("Image_edit_no"));
    return;
  }
  std::array<int, 3> frames = EditFrames(state, item, row);
  const QString names[] = {"Image_clip", "Image_crop", "Image_effect"};
  const int lefts[] = {611, 644, 678};
  const bool pictures = HasPictures(item);
  // A control that is not offered leaves its place empty; the others do not move up. The first
  // button does not depend on HasPictures.
  for (int i = 0; i < 3; ++i)
    if (offered[i] && (i == 0 || pictures))
      p.drawPixmap(QPoint(lefts[i], 79), Picture(names[i]), QRect(frames[size_t(i)] * 26, 0, 26, 21));
  // Without pictures crop and effects are not to be had: the part of the
  // no-edit picture under them.
  if (!pictures && (offered[1] || offered[2])) {
    const QPixmap& no = Picture("Image_edit_no");
    // 644 - 616 = 28, so the picture's first 28 columns, under the clip button, are left out.
    const int from = lefts[1] - 616;
    p.drawPixmap(QPoint(616 + from, 84), no, QRect(from, 0, no.width() - from, no.height()));
  }
}

void TaskRowPainter::PaintOverlays(QPainter& p, const TDVDItem& item, int row, int top,
                                   const ListViewState& state) {
  if (state.Offers.Preview && !item.Downloading && !item.Merged && !item.Done) {
    // This opacity multiplies the overlay's own alpha, so the picture stays translucent even at
    // 255.
    p.setOpacity(PlayOverlayAlpha(state, row) / 255.0);
    p.drawImage(14, top + 2, PlayOverlay());
  }
  p.setOpacity(CloseOverlayAlpha(state, row) / 255.0);
  p.drawPixmap(706, top + 3, Picture("Image_close"));
  // PaintList draws the next row with this same painter; without the reset that row would take on
  // the close icon's opacity.
  p.setOpacity(1);
}

}  // namespace tasks::windows
