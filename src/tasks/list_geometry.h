#pragma once
// Geometry of the task list: where rows sit in the 728 x 470 list area and
// which part of a row lies under a point. Pure functions; coordinates are
// those of the list area unless a name says "in the row".
namespace tasks {

inline constexpr int kListWidth = 728;
inline constexpr int kListHeight = 470;
inline constexpr int kRowHeight = 104;
inline constexpr int kRowWidth = 716;
inline constexpr int kRowLeft = 10;  // x of every row in the list area
inline constexpr int kListTopMargin = 10;
inline constexpr int kVisibleRows = 7;  // at most this many rows are drawn

// Top of row `row` in the list area for the scroll bar at `scroll` pixels.
int RowTop(int row, int scroll);

// (y + scroll - 10) div 104, cut toward zero: the margin above the first row
// counts as row 0. Not checked against the item count.
int RowIndexAt(int y, int scroll);

// The row under the point, or -1 when it lies below the last of `count` rows.
int RowAt(int y, int scroll, int count);

// The row a mouse move refers to: the row under the point, or the last row
// when the point lies below the rows; -1 for an empty list.
int MoveRowAt(int y, int scroll, int count);

// Scroll range for `count` rows: the bar's visible and content heights.
struct ScrollRange {
  int Visible = kListHeight;
  int Max = kListHeight;
};
// `height` is the list's height (a main window on a small screen has a
// shorter list).
ScrollRange ListScrollRange(int count, int height = kListHeight);

// The first row drawn for a scroll position.
int FirstDrawnRow(int scroll);

enum class RowPart {
  kNone,
  kThumbnail,  // also where the play overlay is
  kCheckBox,
  kAudioBox,
  kSubtitleBox,
  kClipButton,
  kCropButton,
  kEffectButton,
  kCloseButton,
};

// The part of the row whose top is `row_top` under (x, y); the hit
// rectangles are open ranges (the close button's x range is closed).
RowPart PartAt(int x, int y, int row_top);

inline bool IsEditButton(RowPart p) {
  return p == RowPart::kClipButton || p == RowPart::kCropButton || p == RowPart::kEffectButton;
}

}  // namespace tasks
