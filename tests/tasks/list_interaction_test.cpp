/*
 * Drives the mouse logic of the task list with plain coordinates, without creating a window.
 * Moves, presses and releases go to functions that read the list, update a shared view state and
 * return what the caller has to do, such as start a fade or open a dialog. The fixture keeps one
 * list and one state per test, so calls build on each other, and tests change item flags part-way
 * to show what becomes inert.
 */
#include "tasks/list_interaction.h"

#include <gtest/gtest.h>

using namespace tasks;

namespace {

// Three plain rows; points are given inside row r (no scrolling).
struct ListFixture : testing::Test {
  TaskList list;
  // Carries hover, pressed buttons and overlay opacity from one call to the next; a test that
  // needs a certain starting point sets the fields directly.
  ListViewState s;
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      auto item = std::make_unique<TDVDItem>();
      item->Checked = true;
      item->VideoStreamCount = 1;
      list.Append(std::move(item));
    }
    list.CurrentTask = 0;
  }
  // Row 3 is allowed although the list ends at row 2: it gives a point just below the items.
  static int Y(int row, int dy) { return RowTop(row, 0) + dy; }
  MoveOutcome Move(int x, int y, bool run = false) { return ListMouseMove(s, list, x, y, 0, run); }
  DownOutcome Down(int x, int y, MouseButton b = MouseButton::kLeft, bool run = false) {
    return ListMouseDown(s, list, b, x, y, 0, run);
  }
  UpOutcome Up(int x, int y, MouseButton b = MouseButton::kLeft, bool run = false) {
    return ListMouseUp(s, list, b, x, y, 0, run);
  }
};

// Points that hit each part of a row: X is counted from the list's left edge, Dy from the top of
// the row.
constexpr int kThumbX = 60, kThumbDy = 40;
constexpr int kCheckX = 164, kCheckDy = 10;
constexpr int kCloseX = 715, kCloseDy = 10;
constexpr int kClipX = 630, kCropX = 665, kEffectX = 700, kEditDy = 90;
constexpr int kAudioX = 200, kSubX = 350, kBoxDy = 90;

}  // namespace

TEST_F(ListFixture, MoveOverThumbnailAndCloseFadesIn) {
  MoveOutcome m = Move(kThumbX, Y(1, kThumbDy));
  EXPECT_TRUE(m.HandCursor);
  EXPECT_TRUE(m.StartFade);
  EXPECT_TRUE(s.FadeIn);
  EXPECT_EQ(s.HoverRow, 1);
  EXPECT_FALSE(s.HoverOnClose);
  m = Move(kCloseX, Y(2, kCloseDy));
  EXPECT_TRUE(s.HoverOnClose);
  EXPECT_EQ(s.HoverRow, 2);
  // At full opacity the timer is not started again.
  s.OverlayAlpha = kOverlayFull;
  EXPECT_FALSE(Move(kCloseX, Y(2, kCloseDy)).StartFade);
  // Leaving fades out; the hovered row stays for the fade.
  m = Move(400, Y(2, 40));
  EXPECT_FALSE(m.HandCursor);
  EXPECT_FALSE(s.FadeIn);
  EXPECT_TRUE(m.StartFade);
  EXPECT_EQ(s.HoverRow, 2);
}

TEST_F(ListFixture, MoveBelowTheRowsUsesTheLastRow) {
  Move(kThumbX, Y(3, kThumbDy));  // a fourth row's place: the last row's top is used
  // Measured from the last row's top the point lies far below the thumbnail, so nothing is hit.
  EXPECT_FALSE(s.FadeIn);
  Move(kCloseX, Y(2, kCloseDy));
  EXPECT_EQ(s.HoverRow, 2);
}

TEST_F(ListFixture, OverlaysAreInertForItemsThatCannotPlay) {
  // Each row gets a different flag, so each flag is shown to be enough on its own to block the
  // preview.
  list[0].Done = true;
  list[1].Merged = true;
  list[2].Downloading = true;
  for (int r = 0; r < 3; ++r) {
    MoveOutcome m = Move(kThumbX, Y(r, kThumbDy));
    EXPECT_FALSE(m.HandCursor) << r;
    EXPECT_FALSE(s.FadeIn) << r;
  }
  // The close button still works for all of them, but not during a run.
  EXPECT_TRUE(Move(kCloseX, Y(2, kCloseDy)).HandCursor);
  EXPECT_FALSE(Move(kCloseX, Y(2, kCloseDy), true).HandCursor);
  EXPECT_FALSE(s.FadeIn);
}

TEST_F(ListFixture, EditButtonHoverAndHint) {
  struct Case {
    int x;
    const char* hint;
    int clip, crop, effect;
  };
  // The state is not reset between cases, so the later two also show that the button hovered
  // before goes back to 0.
  const Case cases[] = {{kClipX, "Clip", 1, 0, 0}, {kCropX, "Crop", 0, 1, 0}, {kEffectX, "Effect", 0, 0, 1}};
  for (const Case& c : cases) {
    MoveOutcome m = Move(c.x, Y(1, kEditDy));
    EXPECT_EQ(m.Hint, c.hint);
    EXPECT_TRUE(m.HandCursor);
    EXPECT_EQ(s.EditHoverRow, 1);
    EXPECT_EQ(s.ClipState, c.clip);
    EXPECT_EQ(s.CropState, c.crop);
    EXPECT_EQ(s.EffectState, c.effect);
  }
  EXPECT_EQ(Move(400, Y(1, 40)).Hint, "");
  // -1 stands for no row; leaving the buttons has to clear it, or a button would stay lit.
  EXPECT_EQ(s.EditHoverRow, -1);
  // Not for a converted item, nor during a run.
  list[1].Done = true;
  EXPECT_EQ(Move(kClipX, Y(1, kEditDy)).Hint, "");
  EXPECT_EQ(s.EditHoverRow, -1);
  EXPECT_EQ(Move(kClipX, Y(0, kEditDy), true).Hint, "");
}

TEST_F(ListFixture, BoxesAndCheckShowTheHandUnlessInert) {
  EXPECT_TRUE(Move(kAudioX, Y(0, kBoxDy)).HandCursor);
  EXPECT_TRUE(Move(kSubX, Y(0, kBoxDy)).HandCursor);
  EXPECT_TRUE(Move(kCheckX, Y(0, kCheckDy)).HandCursor);
  EXPECT_FALSE(Move(kAudioX, Y(0, kBoxDy), true).HandCursor);
  EXPECT_FALSE(Move(kCheckX, Y(0, kCheckDy), true).HandCursor);
  list[0].Downloading = true;
  EXPECT_FALSE(Move(kSubX, Y(0, kBoxDy)).HandCursor);
  EXPECT_FALSE(Move(kCheckX, Y(0, kCheckDy)).HandCursor);
}

TEST_F(ListFixture, FadeStepsRunBetweenRestAndFull) {
  // Opacity starts at its resting 80. FadeStep returns false on the step that reaches the limit,
  // so that last step is not counted.
  s.FadeIn = true;
  int steps = 0;
  while (FadeStep(s)) ++steps;
  EXPECT_EQ(s.OverlayAlpha, 255);
  EXPECT_EQ(steps, 8);  // 80, 100, ... 240 go on; 260 stops at 255
  s.FadeIn = false;
  steps = 0;
  while (FadeStep(s)) ++steps;
  EXPECT_EQ(s.OverlayAlpha, 80);
  // Going down by 20 from 255 gives 235, 215 and so on to 95, which is eight steps; the ninth
  // would be 75, so it stops at 80 and ends the loop.
  EXPECT_EQ(steps, 8);
}

TEST_F(ListFixture, DownSelectsTogglesAndRemoves) {
  DownOutcome d = Down(400, Y(2, 40));
  EXPECT_EQ(d.Row, 2);
  EXPECT_EQ(list.CurrentTask, 2);
  EXPECT_TRUE(s.ListMouseDown);
  EXPECT_EQ(d.Action, DownAction::kNone);

  Down(kCheckX, Y(1, kCheckDy));
  EXPECT_FALSE(list[1].Checked);
  Down(kCheckX, Y(1, kCheckDy), MouseButton::kRight);
  EXPECT_FALSE(list[1].Checked);  // only the left button toggles
  Down(kCheckX, Y(1, kCheckDy));
  EXPECT_TRUE(list[1].Checked);

  // The press only reports the removal and leaves it to the caller: the list still has its three
  // rows afterwards. The pressed row becomes the current one, so the caller can tell which item is
  // meant.
  EXPECT_EQ(Down(kCloseX, Y(0, kCloseDy)).Action, DownAction::kRemove);
  EXPECT_EQ(list.CurrentTask, 0);

  // Below the last row nothing is selected.
  list.CurrentTask = 1;
  d = Down(400, Y(3, 40));
  // -1 reports that no row was hit, and the current task set just before stays as it was.
  EXPECT_EQ(d.Row, -1);
  EXPECT_EQ(list.CurrentTask, 1);
}

TEST_F(ListFixture, DownloadingCheckBoxAndRunningListAreInert) {
  list[1].Downloading = true;
  Down(kCheckX, Y(1, kCheckDy));
  EXPECT_TRUE(list[1].Checked);
  const int points[][2] = {{kCheckX, kCheckDy}, {kCloseX, kCloseDy}, {kThumbX, kThumbDy},
                           {kAudioX, kBoxDy},   {kSubX, kBoxDy},     {kClipX, kEditDy}};
  for (const auto& p : points) {
    // The row is still reported during a run, only the action is suppressed. The points include
    // the check box and the clip button, which is why the item's check and the button's state are
    // tested after the loop.
    DownOutcome d = Down(p[0], Y(0, p[1]), MouseButton::kLeft, true);
    EXPECT_EQ(d.Action, DownAction::kNone) << p[0];
    EXPECT_EQ(d.Row, 0);
  }
  EXPECT_TRUE(list[0].Checked);
  EXPECT_EQ(s.ClipState, kEditNormal);
}

TEST_F(ListFixture, DownOpensPreviewAndStreamLists) {
  EXPECT_EQ(Down(kThumbX, Y(0, kThumbDy)).Action, DownAction::kPreview);
  EXPECT_EQ(Down(kThumbX, Y(0, kThumbDy), MouseButton::kRight).Action, DownAction::kNone);
  list[0].Done = true;
  EXPECT_EQ(Down(kThumbX, Y(0, kThumbDy)).Action, DownAction::kNone);
  // Any button opens the stream lists, also for a converted item.
  EXPECT_EQ(Down(kAudioX, Y(0, kBoxDy), MouseButton::kRight).Action, DownAction::kShowAudioList);
  // Remembers which of the two lists was asked for last, as both share one flag.
  EXPECT_FALSE(s.ListShowsSubtitles);
  EXPECT_EQ(Down(kSubX, Y(0, kBoxDy)).Action, DownAction::kShowSubtitleList);
  EXPECT_TRUE(s.ListShowsSubtitles);
  // Downloading blocks the stream lists, unlike Done, which blocks only the preview here.
  list[0].Downloading = true;
  EXPECT_EQ(Down(kSubX, Y(0, kBoxDy)).Action, DownAction::kNone);
}

TEST_F(ListFixture, EditButtonPressReleaseAndClose) {
  // Follows one click through its states: hover, pressed, then hover again while the dialog is
  // open. Release tells which button it was in Part, and the caller has to hand that back when the
  // dialog closes, or the button would stay lit.
  Move(kCropX, Y(1, kEditDy));
  Down(kCropX, Y(1, kEditDy));
  EXPECT_EQ(s.CropState, kEditPressed);
  UpOutcome u = Up(kCropX, Y(1, kEditDy));
  EXPECT_EQ(u.Action, UpAction::kCrop);
  EXPECT_EQ(s.CropState, kEditHover);
  EXPECT_EQ(s.EditHoverRow, 1);
  EditDialogClosed(s, u.Part);
  EXPECT_EQ(s.CropState, kEditNormal);
  EXPECT_EQ(s.EditHoverRow, -1);

  // No press comes before these releases; the action depends on the release point and the current
  // item, which is row 1 since the press above.
  EXPECT_EQ(Up(kClipX, Y(1, kEditDy)).Action, UpAction::kClip);
  EXPECT_EQ(Up(kEffectX, Y(1, kEditDy)).Action, UpAction::kEffect);
  // During a run the button lights up but no dialog opens.
  EXPECT_EQ(Up(kEffectX, Y(1, kEditDy), MouseButton::kLeft, true).Action, UpAction::kNone);
}

TEST_F(ListFixture, EditButtonsOfAConvertedItemDoNothing) {
  list[1].Done = true;
  // Needed because the fixture starts with row 0 as current, and a release looks at the current
  // item as well as the row under the mouse.
  list.CurrentTask = 1;
  Down(kClipX, Y(1, kEditDy));
  EXPECT_EQ(s.ClipState, kEditNormal);
  EXPECT_EQ(Up(kClipX, Y(1, kEditDy)).Action, UpAction::kNone);
  // The current item matters too: releasing on a plain row while the
  // current one is converted opens nothing.
  EXPECT_EQ(Up(kClipX, Y(0, kEditDy)).Action, UpAction::kNone);
}

TEST_F(ListFixture, RightReleaseOnARowPopsUp) {
  EXPECT_EQ(Up(400, Y(2, 40), MouseButton::kRight).Action, UpAction::kPopup);
  EXPECT_EQ(Up(400, Y(2, 40), MouseButton::kRight, true).Action, UpAction::kPopup);  // with every item hidden
  EXPECT_EQ(Up(400, Y(3, 40), MouseButton::kRight).Action, UpAction::kNone);
  EXPECT_FALSE(s.ListMouseDown);
}

TEST_F(ListFixture, EditFramesAndOverlayAlphas) {
  // Frames come in the order clip, crop, effect: 0 is plain, 1 hovered and 3 already edited.
  // Trimming lights the clip button and rotation the crop button, so this row gives 3, 3, 0.
  list[1].Trimmed = true;
  list[1].Rotation = 90;
  EXPECT_EQ(EditFrames(s, list[1], 1), (std::array<int, 3>{3, 3, 0}));
  EXPECT_EQ(EditFrames(s, list[0], 0), (std::array<int, 3>{0, 0, 0}));
  Move(kClipX, Y(1, kEditDy));  // hovering the lit clip button shows its hover frame
  EXPECT_EQ(EditFrames(s, list[1], 1), (std::array<int, 3>{1, 3, 0}));
  Move(kEffectX, Y(1, kEditDy));
  // Once the mouse moves on, the clip button returns to its lit frame 3, not to the plain 0.
  EXPECT_EQ(EditFrames(s, list[1], 1), (std::array<int, 3>{3, 3, 1}));

  // The state has a single fading opacity, which goes to one overlay of the hovered row: play or
  // close, as HoverOnClose says. The other overlay, and those of other rows, stay at the resting
  // 80.
  s.HoverRow = 2;
  s.OverlayAlpha = 200;
  s.HoverOnClose = false;
  EXPECT_EQ(PlayOverlayAlpha(s, 2), 200);
  EXPECT_EQ(CloseOverlayAlpha(s, 2), 80);
  EXPECT_EQ(PlayOverlayAlpha(s, 1), 80);
  s.HoverOnClose = true;
  EXPECT_EQ(PlayOverlayAlpha(s, 2), 80);
  EXPECT_EQ(CloseOverlayAlpha(s, 2), 200);
}
