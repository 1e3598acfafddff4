// The main window's merge, driven as a user drives it: add files, group
// three of them in the merge dialog, reorder, OK, convert alongside the
// fourth.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/main_window.h"
#include "conversion/windows/merge_dialog.h"
#include "conversion/windows/merge_paint_box.h"
#include "profiles/windows/output_settings_dialog.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/list_geometry.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;
using conversion::windows::MergePaintBox;

namespace {

// There is no SetUp: each test builds its own window, as a local that is destroyed before the
// folder and the recorder.
class MainWindowMerge : public ::testing::Test {
 protected:
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  testsupport::RecordedMessages recorded_;
  std::vector<std::string>& messages_ = recorded_.texts;
};

TEST_F(MainWindowMerge, MergeThreeReorderAndConvertWithTheFourth) {
  auto w = std::make_unique<app::TOrvane>();
  ASSERT_EQ(w->Initialise(), "");
  w->show();
  w->AddFiles({testsupport::Fixture("merge_a.mp4"), testsupport::Fixture("merge_b.mp4"),
               testsupport::Fixture("merge_c.mkv"), testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 4);
  EXPECT_TRUE(w->merge_button->isVisible());
  EXPECT_FALSE(w->MergePending());

  bool shown = false;
  // Queued before the merge button is clicked, because that click returns after the dialog has
  // closed. The timer fires in the dialog's event loop and does the user's work there.
  QTimer::singleShot(0, w.get(), [&] {
    auto* d = w->merge_dialog;
    shown = d->isVisible();
    QWidget* box = d->PaintBox1;
    // A plain click starts a selection and Ctrl adds to it, so three tiles are selected when the
    // merge button is pressed.
    QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::TileRect(0, 0).center());
    QTest::mouseClick(box, Qt::LeftButton, Qt::ControlModifier, MergePaintBox::TileRect(1, 0).center());
    QTest::mouseClick(box, Qt::LeftButton, Qt::ControlModifier, MergePaintBox::TileRect(2, 0).center());
    QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::ButtonRect(MergePaintBox::kMerge).center());
    // The last member (merge_c) one place forward.
    QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::MemberRect(0, 2, 0, 0).center());
    // Moves the selected member from index 2 to 1, giving the order merge_a, merge_c, merge_b.
    QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::ButtonRect(MergePaintBox::kPrev).center());
    // Closes the dialog and lets the click that opened it return.
    d->OK_BUTTON->click();
  });
  w->merge_button->click();
  // Stays false if the timer fired without the dialog on screen, in which case the clicks above
  // proved nothing.
  ASSERT_TRUE(shown);
  ASSERT_EQ(w->TaskList().count(), 2);
  // The three sources leave the list and the merged item goes behind the remaining file: four rows
  // become two, with the merged one at index 1. The reference is still read after the conversion.
  const tasks::TDVDItem& merged = w->TaskList()[1];
  ASSERT_TRUE(merged.Merged);
  ASSERT_EQ(merged.MergeSources.size(), 3u);
  // Index 1 holds merge_c because of the move; without it merge_b would be here.
  EXPECT_EQ(fs::path(merged.MergeSources[1]->SourcePath).filename(), "merge_c.mkv");
  EXPECT_TRUE(w->MergePending());
  EXPECT_TRUE(w->set_dialog->Join_check->isChecked());
  // The settings dialog itself is closed, so the check asks whether the box would show if its
  // dialog did.
  EXPECT_TRUE(w->set_dialog->Join_check->isVisibleTo(w->set_dialog));

  w->run_button->click();
  // The run covers both rows; the wait ends when it has stopped and the button is back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Run().Running() && w->run_button->isVisible(); }, 120000));
  EXPECT_TRUE(merged.Done);
  EXPECT_EQ(merged.Progress, 100);
  EXPECT_TRUE(w->TaskList()[0].Done);
  // A merged item has no source file to be named after, so its output takes the item's own name.
  const std::string joined = (dir_.path() / "OutputVideo" / ("Merge Item 1" + merged.OutputExt)).string();
  ASSERT_TRUE(fs::exists(joined)) << joined;
  // The joined file must last as long as its three parts together, about 6 seconds. The margin of
  // 0.3 leaves room for frame and audio rounding.
  EXPECT_NEAR(std::atof(testsupport::RunCommand(
                            "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + joined + "'")
                            .c_str()),
              6.0, 0.3);
  // Decodes the whole file and throws the result away. Errors are the one thing printed, so empty
  // text means that it decodes throughout.
  EXPECT_EQ(testsupport::RunCommand("ffmpeg -v error -i '" + joined + "' -f null - 2>&1"), "");
  int outputs = 0;
  // Adds 1 for each regular file; the joined video and the fourth file's output make two.
  for (const auto& e : fs::directory_iterator(dir_.path() / "OutputVideo")) outputs += e.is_regular_file();
  EXPECT_EQ(outputs, 2);
  // The parts and the silent track are gone.
  for (const auto& e : fs::directory_iterator(dir_.path() / "MergeVideo")) ADD_FAILURE() << e.path();
  // Checked first, because back() on an empty vector is undefined.
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Tasks have been merged!\rDo you want to open output folder?");

  // "Merge into one file" carries the flag back to the main window.
  w->set_dialog->Join_check->click();
  EXPECT_FALSE(w->MergePending());
}

// Removing a merged item from the list dissolves its group in the dialog's
// model and forgets its sources; later groups move down a number; clearing
// the list empties the model.
TEST_F(MainWindowMerge, RemovingAndClearingReachTheDialogsModel) {
  auto w = std::make_unique<app::TOrvane>();
  ASSERT_EQ(w->Initialise(), "");
  w->show();
  w->AddFiles({testsupport::Fixture("merge_a.mp4"), testsupport::Fixture("merge_b.mp4"),
               testsupport::Fixture("merge_c.mkv"), testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 4);
  QTimer::singleShot(0, w.get(), [&] {
    QWidget* box = w->merge_dialog->PaintBox1;
    // The first pass groups merge_a with merge_b. Their tiles leave the free area, so the same two
    // positions hold merge_c and av.mp4 in the second pass.
    for (int pair = 0; pair < 2; ++pair) {
      // The two first free tiles each time.
      QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::TileRect(0, 0).center());
      QTest::mouseClick(box, Qt::LeftButton, Qt::ControlModifier, MergePaintBox::TileRect(1, 0).center());
      QTest::mouseClick(box, Qt::LeftButton, {}, MergePaintBox::ButtonRect(MergePaintBox::kMerge).center());
    }
    w->merge_dialog->OK_BUTTON->click();
  });
  w->merge_button->click();
  // Four files in two pairs leave two merged rows and no plain one.
  ASSERT_EQ(w->TaskList().count(), 2);
  EXPECT_EQ(w->TaskList()[1].SourcePath, "Merge Item 2");

  // The first merged item's close button.
  QTest::mouseClick(w->PaintBox1, Qt::LeftButton, {}, QPoint(715, tasks::RowTop(0, 0) + 10));
  ASSERT_EQ(w->TaskList().count(), 1);
  const tasks::TDVDItem& left = w->TaskList()[0];
  // The remaining item was group 1, "Merge Item 2"; with the group before it gone, both its index
  // and its name move down by one.
  EXPECT_EQ(left.MergeGroup, 0);
  EXPECT_EQ(left.SourcePath, "Merge Item 1");
  // The confirmed model is what the dialog keeps between openings, so the removal in the main list
  // must have reached it without the dialog being opened.
  const conversion::MergeModel& confirmed = w->merge_dialog->Session().Confirmed();
  ASSERT_EQ(confirmed.Groups.size(), 1u);
  std::vector<std::string> members;
  // Members() gives indices into Tiles, and these must still point at the right files after the
  // first two tiles were removed.
  for (int i : confirmed.Members(0)) members.push_back(fs::path(confirmed.Tiles[size_t(i)].Path).filename());
  EXPECT_EQ(members, (std::vector<std::string>{"merge_c.mkv", "av.mp4"}));
  // The four tiles less the two of the dissolved group: its files don't come back as free tiles.
  EXPECT_EQ(confirmed.Tiles.size(), 2u);

  // Clearing must also drop the group that is left, so no tile of a removed row can show up in the
  // next merge.
  w->Clear_buttonClick();
  EXPECT_TRUE(w->merge_dialog->Session().Confirmed().Tiles.empty());
}

}  // namespace
