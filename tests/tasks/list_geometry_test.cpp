/*
 * Pins the pixel arithmetic of the task list: rows 104 pixels apart below a margin of 10, shifted
 * up by the scroll offset. The first test turns row numbers into y positions and back, then
 * derives the scroll range from the row count. The second fixes one row's top and asks which part
 * of the row a point hits, so both must agree on where a row starts.
 */
#include "tasks/list_geometry.h"

#include <gtest/gtest.h>

using namespace tasks;

TEST(ListGeometry, RowsAndScrollRange) {
  EXPECT_EQ(RowTop(0, 0), 10);
  // 10 + 3 * 104 = 322; the next line takes a scroll of 100 off that.
  EXPECT_EQ(RowTop(3, 0), 322);
  EXPECT_EQ(RowTop(3, 100), 222);
  // The margin above the first row counts as row 0 (division cuts toward zero).
  EXPECT_EQ(RowAt(2, 0, 3), 0);
  EXPECT_EQ(RowAt(113, 0, 3), 0);
  // (114 - 10) / 104 is 1, while 113 still divides to 0, so 113 is the first row's last pixel.
  EXPECT_EQ(RowAt(114, 0, 3), 1);
  EXPECT_EQ(RowAt(114 - 50, 50, 3), 1);
  // Below the last row: nothing for a click, the last row for a move.
  EXPECT_EQ(RowAt(400, 0, 3), -1);
  EXPECT_EQ(MoveRowAt(400, 0, 3), 2);
  EXPECT_EQ(MoveRowAt(400, 0, 0), -1);
  EXPECT_EQ(FirstDrawnRow(0), 0);
  EXPECT_EQ(FirstDrawnRow(103), 0);
  EXPECT_EQ(FirstDrawnRow(104), 1);

  // Four rows fit (416 <= 464); five scroll over 530 pixels.
  EXPECT_EQ(ListScrollRange(4).Max, 470);
  EXPECT_EQ(ListScrollRange(4).Visible, 470);
  EXPECT_EQ(ListScrollRange(5).Max, 530);
  EXPECT_EQ(ListScrollRange(5).Visible, 470);
  EXPECT_EQ(ListScrollRange(0).Max, 470);
}

TEST(ListGeometry, PartsOfARowAreOpenRanges) {
  struct Case {
    int x, y;
    RowPart part;
  };
  const int t = 114;  // second row, no scrolling
  // Points sit on a part's first and last pixel and one step outside. For the thumbnail, x = 14
  // and 142 hit while 13 and 143 miss, which means 13 < x < 143.
  const Case cases[] = {
      {14, t - 4, RowPart::kThumbnail},      {142, t + 94, RowPart::kThumbnail},
      {13, t + 40, RowPart::kNone},          {143, t + 40, RowPart::kNone},
      {14, t - 5, RowPart::kNone},           {14, t + 95, RowPart::kNone},
      {156, t + 3, RowPart::kCheckBox},      {172, t + 19, RowPart::kCheckBox},
      {155, t + 10, RowPart::kNone},         {173, t + 10, RowPart::kNone},
      {164, t + 2, RowPart::kNone},          {164, t + 20, RowPart::kNone},
      {154, t + 81, RowPart::kAudioBox},     {290, t + 98, RowPart::kAudioBox},
      {153, t + 90, RowPart::kNone},         {291, t + 90, RowPart::kNone},
      {200, t + 99, RowPart::kNone},         {297, t + 90, RowPart::kSubtitleBox},
      {423, t + 90, RowPart::kSubtitleBox},  {424, t + 90, RowPart::kNone},
      {296, t + 90, RowPart::kNone},         {622, t + 81, RowPart::kClipButton},
      {646, t + 100, RowPart::kClipButton},  {647, t + 90, RowPart::kNone},
      {621, t + 90, RowPart::kNone},         {655, t + 90, RowPart::kCropButton},
      {679, t + 90, RowPart::kCropButton},   {680, t + 90, RowPart::kNone},
      {689, t + 90, RowPart::kEffectButton}, {713, t + 90, RowPart::kEffectButton},
      {714, t + 90, RowPart::kNone},         {688, t + 90, RowPart::kNone},
      {650, t + 101, RowPart::kNone},        {707, t + 5, RowPart::kCloseButton},
      {722, t + 20, RowPart::kCloseButton},  {706, t + 10, RowPart::kNone},
      {723, t + 10, RowPart::kNone},         {715, t + 4, RowPart::kNone},
      {715, t + 21, RowPart::kNone},         {400, t + 40, RowPart::kNone},
  };
  // The message gives y relative to the row's top, as the table writes it.
  for (const Case& c : cases) EXPECT_EQ(PartAt(c.x, c.y, t), c.part) << c.x << "," << c.y - t;
}
