/*
 * Converts between list rows and pixels and names the part of a row under a point. A row from
 * RowAt or MoveRowAt goes through RowTop, whose result PartAt measures from.
 */
#include "tasks/list_geometry.h"

namespace tasks {

int RowTop(int row, int scroll) { return kListTopMargin + row * kRowHeight - scroll; }

int RowIndexAt(int y, int scroll) { return (y + scroll - kListTopMargin) / kRowHeight; }

int RowAt(int y, int scroll, int count) {
  int r = RowIndexAt(y, scroll);
  return r >= 0 && r < count ? r : -1;
}

int MoveRowAt(int y, int scroll, int count) {
  if (count <= 0) return -1;
  int r = RowIndexAt(y, scroll);
  if (r < 0) return 0;
  return r < count ? r : count - 1;
}

ScrollRange ListScrollRange(int count, int height) {
  // With a height of 470, four rows (416) fit within 464 and nothing scrolls; five rows (520) give
  // a content height of 530.
  if (count * kRowHeight > height - 6) return {height, count * kRowHeight + kListTopMargin};
  return {height, height};
}

int FirstDrawnRow(int scroll) { return scroll / kRowHeight; }

namespace {
bool Open(int v, int lo, int hi) { return lo < v && v < hi; }
}  // namespace

RowPart PartAt(int x, int y, int t) {
  // The 5 pixels above the row's top count only for row 0; elsewhere RowIndexAt gives them to the
  // row before.
  if (Open(x, 13, 143) && Open(y, t - 5, t + 95)) return RowPart::kThumbnail;
  if (Open(x, 155, 173) && Open(y, t + 2, t + 20)) return RowPart::kCheckBox;
  if (x >= 707 && x <= 722 && Open(y, t + 4, t + 21)) return RowPart::kCloseButton;
  if (Open(y, t + 80, t + 99)) {
    if (Open(x, 153, 291)) return RowPart::kAudioBox;
    if (Open(x, 296, 424)) return RowPart::kSubtitleBox;
  }
  if (Open(y, t + 80, t + 101)) {
    if (Open(x, 621, 647)) return RowPart::kClipButton;
    if (Open(x, 654, 680)) return RowPart::kCropButton;
    if (Open(x, 688, 714)) return RowPart::kEffectButton;
  }
  return RowPart::kNone;
}

}  // namespace tasks
