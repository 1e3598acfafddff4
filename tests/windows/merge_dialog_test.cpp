#include "conversion/windows/merge_dialog.h"

#include <gtest/gtest.h>

#include <QTest>

#include "conversion/windows/merge_paint_box.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"

using conversion::windows::MergePaintBox;
using conversion::windows::TForm_merge;

namespace {

// Four checked items with made-up paths; duration, size and thumbnail are filled in by hand, so no
// video has to be decoded.
class MergeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the text of each question and gives answer_ as the reply, so a test sets answer_
    // before the click that asks.
    tips_.SetAnswerer([this](ui::TForm_Tips& t) {
      messages_.push_back(t.windowTitle().toStdString());
      return answer_;
    });
    ui::SetMessageDialog(&tips_);
    profiles::TFormat f;
    f.Name = "MP4 Video";
    f.Ext = ".mp4";
    f.Width = f.Height = -1;
    catalogue_.Profiles.push_back(f);
    for (const char* name : {"/m/a.mp4", "/m/b.mp4", "/m/c.mp4", "/m/d.mp4"}) {
      auto item = std::make_unique<tasks::TDVDItem>();
      item->SourcePath = name;
      item->Checked = true;
      item->Duration = 2000000;
      item->SourceWidth = 320;
      item->SourceHeight = 240;
      item->Thumbnail = QImage(130, 99, QImage::Format_RGB32);
      item->Thumbnail.fill(Qt::darkGreen);
      list_.Append(std::move(item));
    }
    dialog_ = std::make_unique<TForm_merge>(session_, list_, catalogue_);
    dialog_->Prepare();
    dialog_->show();
  }
  void TearDown() override { ui::SetMessageDialog(nullptr); }

  QWidget* Box() { return dialog_->PaintBox1; }
  void Click(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(Box(), Qt::LeftButton, m, p); }
  // The index counts the free tiles in the grid, not the items of the list: once a tile joins a
  // group, those behind it move up.
  void ClickTile(int grid_index, Qt::KeyboardModifiers m = {}) {
    Click(MergePaintBox::TileRect(grid_index, 0).center(), m);
  }
  void Press(MergePaintBox::Button b) { Click(MergePaintBox::ButtonRect(b).center()); }
  std::string Sources(int i) {
    std::string s;
    // Position 3 of "/m/a.mp4" is the letter "a", so the order of a group reads as a short word.
    for (const auto& m : list_[i].MergeSources) s += m->SourcePath.substr(3, 1);
    return s;
  }

  // The dialog is declared last and so destroyed first, ahead of the session, list and catalogue
  // it was built with.
  ui::TForm_Tips tips_;
  std::vector<std::string> messages_;
  bool answer_ = true;
  profiles::ProfileCatalogue catalogue_;
  tasks::TaskList list_;
  conversion::MergeSession session_;
  std::unique_ptr<TForm_merge> dialog_;
};

TEST_F(MergeDialog, ClicksGroupReorderAndOkMakesTheMergedItem) {
  const conversion::MergeModel& m = session_.Model();
  ASSERT_EQ(m.Tiles.size(), 4u);
  // Merge is always on; the others wait for a group.
  EXPECT_TRUE(dialog_->PaintBox1->ButtonEnabled(MergePaintBox::kMerge));
  EXPECT_FALSE(dialog_->PaintBox1->ButtonEnabled(MergePaintBox::kSplit));
  ClickTile(2);
  ClickTile(0, Qt::ShiftModifier);    // Shift selects the range from c to a
  ClickTile(3, Qt::ControlModifier);  // Ctrl toggles d in and out
  ClickTile(3, Qt::ControlModifier);
  EXPECT_TRUE(m.Tiles[1].Selected);
  Press(MergePaintBox::kMerge);
  ASSERT_EQ(m.Groups.size(), 1u);
  EXPECT_EQ(m.Groups[0].Count, 3);
  // Only d is free now, first in the grid. Pick c (third member) and move it forward.
  Click(MergePaintBox::MemberRect(0, 2, 0, 0).center());
  EXPECT_TRUE(dialog_->PaintBox1->ButtonEnabled(MergePaintBox::kPrev));
  EXPECT_FALSE(dialog_->PaintBox1->ButtonEnabled(MergePaintBox::kNext));
  Press(MergePaintBox::kPrev);
  Press(MergePaintBox::kPrev);
  dialog_->OK_BUTTON->click();
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(list_.count(), 2);
  EXPECT_EQ(list_[0].SourcePath, "/m/d.mp4");
  EXPECT_EQ(list_[1].SourcePath, "Merge Item 1");
  EXPECT_EQ(Sources(1), "cab");
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(MergeDialog, DraggingTilesIntoAGroupAndRubberBand) {
  // Rubber band over the first two tiles, from empty grid space.
  const QPoint from(170, 150), to(5, 5);
  QTest::mousePress(Box(), Qt::LeftButton, {}, QPoint(800, 170));
  QTest::mouseRelease(Box(), Qt::LeftButton, {}, QPoint(800, 170));
  // The band is drawn up and to the left, so the rectangle has to work with its end point before
  // its start.
  QTest::mousePress(Box(), Qt::LeftButton, {}, from);
  QTest::mouseMove(Box(), to);
  QTest::mouseRelease(Box(), Qt::LeftButton, {}, to);
  int selected = 0;
  for (const auto& t : session_.Model().Tiles) selected += t.Selected;
  EXPECT_EQ(selected, 2);
  Press(MergePaintBox::kMerge);
  // Drag d (now the second free tile) before the group's first member.
  const QPoint d = MergePaintBox::TileRect(1, 0).center();
  // Ten pixels in from the member's left edge, so the drop lands before it and ab becomes dab.
  const QPoint target = MergePaintBox::MemberRect(0, 0, 0, 0).topLeft() + QPoint(10, 30);
  QTest::mousePress(Box(), Qt::LeftButton, {}, d);
  QTest::mouseMove(Box(), d + QPoint(10, 10));
  QTest::mouseMove(Box(), target);
  QTest::mouseRelease(Box(), Qt::LeftButton, {}, target);
  std::string order;
  for (int i : session_.Model().Members(0)) order += session_.Model().Tiles[size_t(i)].Path.substr(3, 1);
  EXPECT_EQ(order, "dab");
  EXPECT_TRUE(session_.Model().Changed);
}

TEST_F(MergeDialog, OkWarnsOfSmallGroupsAndCancelAsksOnlyAfterChanges) {
  // Nothing was changed, so the dialog closes without a question.
  dialog_->cancel_button->click();
  EXPECT_TRUE(messages_.empty());
  dialog_->Prepare();
  dialog_->show();
  // With no tile selected, Merge still makes a group, and that counts as a change.
  Press(MergePaintBox::kMerge);  // an empty group
  answer_ = false;
  dialog_->VexButton1->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Do you want to save changes?");
  EXPECT_EQ(list_.count(), 4);
  // Declined: the next opening starts from the confirmed (empty) model.
  dialog_->Prepare();
  EXPECT_TRUE(session_.Model().Groups.empty());
  Press(MergePaintBox::kMerge);
  answer_ = true;
  messages_.clear();
  // Two messages now: the question whether to save, then, as it is confirmed, the warning about
  // the empty group. That group is ignored, so the list keeps its four items.
  dialog_->cancel_button->click();
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1],
            "There are one or more Merge Mission is empty or with only 1 video.\rMerge Mission is empty or "
            "with only 1 "
            "video file will be ignored.");
  EXPECT_EQ(list_.count(), 4);
}

TEST_F(MergeDialog, ScrollButtonsFollowTheModel) {
  // Tile 0 is a different video each time, as the grid closes up, so this makes four groups of
  // one.
  for (int i = 0; i < 4; ++i) {
    ClickTile(0);
    Press(MergePaintBox::kMerge);
    if (i < 3) {
      // Up to three groups fit, so there is nothing to scroll down to.
      EXPECT_FALSE(dialog_->VexButton5->isEnabled());
    }
  }
  // Four groups, three rows shown: the new one scrolled into view.
  EXPECT_EQ(session_.Model().GroupScroll, 1);
  EXPECT_TRUE(dialog_->VexButton4->isEnabled());
  dialog_->VexButton4->click();
  EXPECT_EQ(session_.Model().GroupScroll, 0);
  EXPECT_TRUE(dialog_->VexButton5->isEnabled());
  // All four tiles are in groups, which leaves the grid empty.
  EXPECT_FALSE(dialog_->list_down_button->isEnabled());
}

// A dialog of `n` free tiles, enough for rows below the three shown.
class MergeDialogGrid : public MergeDialog {
 protected:
  void Fill(int n) {
    for (int i = list_.count(); i < n; ++i) {
      auto item = std::make_unique<tasks::TDVDItem>();
      item->SourcePath = "/m/x" + std::to_string(i) + ".mp4";
      item->Checked = true;
      item->Duration = 1000000;
      list_.Append(std::move(item));
    }
    dialog_->Prepare();
  }
  int Selected() {
    int n = 0;
    for (const auto& t : session_.Model().Tiles) n += t.Selected;
    return n;
  }
};

TEST_F(MergeDialogGrid, OnlyShownTilesAreHitAndCtrlASelectsThemAll) {
  Fill(30);  // a fourth row, hidden
  // The strip between the third row and the buttons is empty space: no
  // hidden tile under it, and a rubber band can start there.
  Click(QPoint(50, 183));
  EXPECT_EQ(Selected(), 0);
  QTest::mousePress(Box(), Qt::LeftButton, {}, QPoint(50, 183));
  QTest::mouseMove(Box(), QPoint(100, 150));
  QTest::mouseRelease(Box(), Qt::LeftButton, {}, QPoint(100, 150));
  EXPECT_EQ(Selected(), 2);  // the third row's first two, nothing of the fourth
  // The ninth tile of a row ends inside the box.
  EXPECT_LE(MergePaintBox::TileRect(8, 0).right(), Box()->width() - 1);
  QTest::keyClick(Box(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selected(), 30);
}

TEST_F(MergeDialog, ButtonsThatNeedAGroupWaitForOne) {
  ClickTile(0);
  ClickTile(1, Qt::ControlModifier);
  for (auto b : {MergePaintBox::kSplit, MergePaintBox::kRemove, MergePaintBox::kAdd, MergePaintBox::kPrev,
                 MergePaintBox::kNext})
    EXPECT_FALSE(dialog_->PaintBox1->ButtonEnabled(b)) << MergePaintBox::ButtonCaption(b).toStdString();
}

// The band is drawn with a not-copy pen: the pen's white inverted, black
// on any background, a selected tile's too.
TEST_F(MergeDialog, RubberBandIsDrawnInNotCopyMode) {
  ClickTile(0);
  const QRect tile = MergePaintBox::TileRect(0, 0);
  const QPoint from(tile.left() + 20, 175), to(tile.left() + 40, tile.top() + 10);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::ControlModifier, from);
  QTest::mouseMove(Box(), to);
  const QImage shot = Box()->grab().toImage();
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::ControlModifier, to);
  // Its top edge runs through the selected tile's face and picture.
  int black = 0;
  for (int y = to.y() - 2; y <= to.y() + 2; ++y)
    for (int x = to.x() - 18; x < to.x() - 2; ++x) black += shot.pixelColor(x, y).lightness() < 20;
  EXPECT_GE(black, 4);
}

// An audio-only source shows the audio picture; a group whose sources are
// joined as they are says so.
TEST_F(MergeDialog, AudioTilesAndCopyJoinedGroups) {
  list_[1].VideoStreamCount = 0;
  list_[1].AudioStreamCount = 1;
  std::vector<size_t> asked;
  dialog_->SetCopyCheck([&](const std::vector<tasks::TDVDItem*>& s) {
    asked.push_back(s.size());
    return s.size() == 2;
  });
  dialog_->Prepare();
  EXPECT_NE(dialog_->PaintBox1->Picture("/m/b.mp4").pixelColor(30, 20),
            dialog_->PaintBox1->Picture("/m/a.mp4").pixelColor(30, 20));
  ClickTile(0);
  ClickTile(1, Qt::ControlModifier);
  Press(MergePaintBox::kMerge);
  EXPECT_EQ(dialog_->PaintBox1->CopyGroups(), std::set<int>{0});
  ClickTile(0);  // c, now first free
  Press(MergePaintBox::kAdd);
  EXPECT_TRUE(dialog_->PaintBox1->CopyGroups().empty());
  EXPECT_FALSE(asked.empty());
}

}  // namespace
