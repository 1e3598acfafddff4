/*
 * Runs the downloads window against a temporary folder of three copied videos and checks scanning,
 * deleting, converting, the popup menu and the drawing. The window reaches the rest of the program
 * through the callbacks of DownloadsHost, which here append to lists that the tests read.
 * Questions and reports go through the shared message dialog, whose answers come from confirm_ and
 * tick_. A test sets those two before it acts, then compares the rows, the files on disk and the
 * recorded calls.
 */
#include "download/windows/downloads_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <filesystem>

#include "download/download_thread.h"
#include "download/downloaded_files.h"
#include "engine/ff_decoder.h"
#include "support/fixtures.h"
#include "tasks/source_probe.h"
#include "tasks/thumbnail.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_scroll_bar.h"

using download::TForm_downloadfile;
namespace fs = std::filesystem;

namespace {

// The window over a folder of three downloads, with a host that records
// what the window asks and a message dialog answered in place of a user.
class DownloadsWindow : public ::testing::Test {
 protected:
  // The order matters: the dialog must be answerable and the files and their pages in place before
  // the window scans, since a scan can report through the dialog.
  void SetUp() override {
    ui::ClearSkinCache();
    tips_.SetAnswerer([this](ui::TForm_Tips& t) {
      // The lines are joined with "|", so an empty line shows up as "||" in the expected texts.
      messages_.push_back(t.MemoLines().join("|").toStdString());
      // Not each message has a check box, so the pointer is tested first.
      if (t.CheckBox1) t.CheckBox1->setChecked(tick_);
      return confirm_;
    });
    ui::SetMessageDialog(&tips_);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
      fs::copy_file(testsupport::Fixture("av.mp4"), dir_.file(name));
      download::RecordDownload(dir_.path().string(), name, std::string("http://page.example/") + name);
    }
    download::DownloadsHost host;
    host.ConvertDownloaded = [this](const std::string& f) {
      converted_.push_back(f);
      // False for a missing file, which is what makes the window offer to drop the row.
      return fs::exists(f);
    };
    host.RemoveTasksOf = [this](const std::string& f) { removed_tasks_.push_back(f); };
    host.ShowFileInFolder = [this](const std::string& f) { shown_.push_back(f); };
    host.OpenPage = [this](const std::string& p) { opened_.push_back(p); };
    host.Preview = [this](std::vector<tasks::TDVDItem*> list, int i) {
      previewed_ = list.size();
      preview_index_ = i;
    };
    window_ = std::make_unique<TForm_downloadfile>(decoder_, host);
    // The pages were recorded under the folder without the final slash, and the window finds them
    // with it, so both spellings must lead to the same record.
    window_->Folder = dir_.path().string() + "/";
    window_->Scan();
  }
  // The dialog is registered through a global pointer to a member of this fixture, which must be
  // cleared before that member is destroyed.
  void TearDown() override { ui::SetMessageDialog(nullptr); }

  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (auto& f : window_->DownloadedFiles) n.push_back(fs::path(f->SourcePath).filename().string());
    return n;
  }

  testsupport::TempDir dir_;
  engine::TFFDecoder decoder_;
  ui::TForm_Tips tips_;
  bool confirm_ = true, tick_ = false;
  std::vector<std::string> messages_, converted_, removed_tasks_, shown_, opened_;
  size_t previewed_ = 0;
  int preview_index_ = -1;
  // Declared last and so destroyed first, while the decoder and the lists its callbacks write to
  // still exist.
  std::unique_ptr<TForm_downloadfile> window_;
};

}  // namespace

TEST_F(DownloadsWindow, ScanSelectsTheLastRowAndReportsWhatItCannotRead) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4"}));
  EXPECT_EQ(window_->DownloadedRow, 2);
  EXPECT_TRUE(messages_.empty());
  fs::copy_file(testsupport::Fixture("random.avi"), dir_.file("junk.avi"));
  fs::copy_file(testsupport::Fixture("av.mp4"), dir_.file("d.mp4"));
  // The second scan meets the three known files again and must not add them twice; just d.mp4 is
  // new, and junk.avi gives a message but no row.
  window_->Scan();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4", "d.mp4"})) << "new files only";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Recognizing file: 1||junk.avi|");
}

// The second argument of DeleteRow decides whether the task rows of a deleted file go too. The box
// in the question decides whether the file itself is deleted.
TEST_F(DownloadsWindow, DeleteAsksAndRemovesTheFileOnlyWhenTicked) {
  // Declined: nothing changes.
  confirm_ = false;
  // The host is not asked and no file is touched when the question is declined.
  window_->DeleteRow(0, true);
  EXPECT_EQ(Names().size(), 3u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Are you sure yout want to delete the item?");

  // Confirmed without the box: the row goes, the file and its page stay.
  confirm_ = true;
  window_->DeleteRow(0, true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.mp4", "c.mp4"}));
  EXPECT_TRUE(fs::exists(dir_.file("a.mp4")));
  EXPECT_TRUE(removed_tasks_.empty());

  // Ticked, the last row: file, task rows and page go; the selection follows.
  tick_ = true;
  // Row 1 is c.mp4 by now, because a.mp4 left the list above.
  window_->DeleteRow(1, true);
  EXPECT_FALSE(fs::exists(dir_.file("c.mp4")));
  EXPECT_EQ(removed_tasks_, std::vector<std::string>{dir_.file("c.mp4")});
  EXPECT_EQ(download::PageOf(window_->Folder, "c.mp4"), "");
  EXPECT_EQ(window_->DownloadedRow, 0);

  // " Remove" leaves the task list alone; the only row leaves no selection.
  window_->DeleteRow(0, false);
  // The box is still ticked from the step before, so the file goes here too.
  EXPECT_FALSE(fs::exists(dir_.file("b.mp4")));
  // Still one, from c.mp4: no request was made for b.mp4.
  EXPECT_EQ(removed_tasks_.size(), 1u);
  EXPECT_TRUE(window_->DownloadedFiles.empty());
  EXPECT_EQ(window_->DownloadedRow, -1);
}

TEST_F(DownloadsWindow, ClearDeletesTickedFilesAndEmptiesTheList) {
  tick_ = true;
  window_->ClearAll();
  EXPECT_EQ(messages_.back(), "Are you sure yout want to delete all the items?");
  EXPECT_TRUE(window_->DownloadedFiles.empty());
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
    EXPECT_FALSE(fs::exists(dir_.file(name))) << name;
    EXPECT_EQ(download::PageOf(window_->Folder, name), "") << name;
  }
  // The host is asked once for each deleted file.
  EXPECT_EQ(removed_tasks_.size(), 3u);
}

TEST_F(DownloadsWindow, ConvertOfAMissingFileOffersToDropItsRow) {
  // The file is still there, so the host succeeds and no question is asked.
  window_->ConvertRow(1);
  EXPECT_EQ(converted_, std::vector<std::string>{dir_.file("b.mp4")});
  EXPECT_TRUE(messages_.empty());
  fs::remove(dir_.file("b.mp4"));
  window_->ConvertRow(1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "This video does not exist, would you like to remove this item?");
  // The row goes because confirm_ is true by default; declining is not tried here.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp4", "c.mp4"}));
}

// The entries act on DownloadedRow, so the test selects the middle row first: a handler that took
// the first or last row would give another file name.
TEST_F(DownloadsWindow, MenuEntriesReachTheirTargets) {
  std::vector<std::string> captions;
  for (QAction* a : window_->PopupMenu_list->actions())
    if (!a->isSeparator()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{" Preview", " Remove", " Open File Location",
                                                " Source File Information", " Copy URL", " Go to Source Page",
                                                " Clear"}));
  window_->DownloadedRow = 1;
  window_->Preview1->trigger();
  // The preview gets the whole list and the index to start from, not just the chosen file.
  EXPECT_EQ(previewed_, 3u);
  EXPECT_EQ(preview_index_, 1);
  window_->OpenFileLocation1->trigger();
  EXPECT_EQ(shown_, std::vector<std::string>{dir_.file("b.mp4")});
  window_->CopyURL1->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://page.example/b.mp4");
  window_->GotoSourcePage1->trigger();
  EXPECT_EQ(opened_, std::vector<std::string>{"http://page.example/b.mp4"});
  // A page address that is no web address is not handed to the desktop.
  download::RecordDownload(dir_.path().string(), "b.mp4", "file:///etc/passwd");
  window_->GotoSourcePage1->trigger();
  EXPECT_EQ(opened_.size(), 1u);
}

// The list and its bar where the window's layout puts them, and each row's
// thumbnail taken at 0.1 s (not at the first key frame).
TEST_F(DownloadsWindow, ListPlaceAndThumbnailsAtATenthOfASecond) {
  EXPECT_EQ(window_->PaintBox1->geometry(), QRect(2, 27, 874, 568));
  EXPECT_EQ(window_->VexScrollBar1->size(), QSize(17, 572));
  engine::TFFDecoder d;
  ASSERT_TRUE(d.OpenMedia(testsupport::Fixture("av.mp4")));
  // The position is in microseconds: 100000 is 0.1 s. The picture is fitted to 106 by 80, the size
  // of a row's thumbnail.
  const QImage at_tenth = tasks::FitOnBlack(tasks::ThumbnailAt(d, 100000), 106, 80);
  const QImage at_start = tasks::FitOnBlack(tasks::ThumbnailAt(d, 0), 106, 80);
  // If the two frames were alike, the last check could not tell which position was used, so the
  // test stops here.
  ASSERT_NE(at_tenth, at_start);
  EXPECT_EQ(window_->DownloadedFiles[0]->Thumbnail, at_tenth);
}

// The two pixels compared at the end share a column and lie in rows 2 and 0. Rows are 85 high and
// the list starts at y = 27, so their heights are 27 + 5 + 170 + 40 = 242 and 27 + 5 + 40 = 72.
TEST_F(DownloadsWindow, LooksLikeALibrary) {
  window_->show();
  QImage shot = window_->grab().toImage();
  // Saving the picture is optional: without this variable the test just checks the size and the
  // colours.
  const char* out = std::getenv("QUINTARA_SHOT_DIR");
  if (out) shot.save(QString(out) + "/downloads_window.png");
  EXPECT_EQ(shot.size(), QSize(900, 600));
  // The selected last row is drawn in the selection colour, the first is not.
  EXPECT_NE(shot.pixelColor(600, 27 + 5 + 2 * 85 + 40), shot.pixelColor(600, 27 + 5 + 40));
}
