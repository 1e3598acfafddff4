// The main window driven as a user drives it, on the offscreen platform:
// add files, choose a profile in the menu, run, cancel.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "engine/ff_encoder.h"
#include "profiles/windows/profile_menu.h"
#include "settings/program_folder.h"
#include "settings/settings_store.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/task_removal.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;

namespace {

// Runs whole conversions through the main window and checks the rows, the output files and the
// messages. Each test calls Open() itself, so it can prepare files or settings in the program
// folder before the window starts. The usual path is to add files, pick a profile in the menu,
// click run and wait in WaitIdle until the window is ready again. The recorder says yes to "Cancel
// conversion?" and no to everything else, so offers to open the folder and questions at exit are
// declined.
class MainWindowRun : public ::testing::Test {
 protected:
  std::unique_ptr<app::TOrvane> Open() {
    auto w = std::make_unique<app::TOrvane>();
    EXPECT_EQ(w->Initialise(), "");
    w->show();
    return w;
  }
  // Chooses the first profile of the "Apple" page through the menu.
  static int ChooseAppleProfile(app::TOrvane& w) {
    w.FORMAT_BUTTON->click();
    // Gives the menu time to open before the clicks, which go to fixed positions on its canvas.
    QTest::qWait(300);
    // The page tabs are 65 pixels wide, so 7 * 65 + 30 = 485 falls inside the tab with index 7.
    // The next click, at (56, 90), lands on the first profile of that page.
    QTest::mouseClick(w.PRO_MENU->Menu_Canvas, Qt::LeftButton, {}, QPoint(7 * 65 + 30, 15));
    QTest::mouseClick(w.PRO_MENU->Menu_Canvas, Qt::LeftButton, {}, QPoint(16 + 40, 40 + 50));
    return w.Catalogue().CurrentProfile;
  }
  static bool WaitIdle(app::TOrvane& w) {
    // Waits for both signs, because the run may be over slightly before the buttons change back.
    // The limit is two minutes.
    return QTest::qWaitFor([&] { return !w.Run().Running() && w.run_button->isVisible(); }, 120000);
  }
  std::string Output(const tasks::TDVDItem& item) const {
    // Built from the row's current name and extension, so it has to be asked for after the profile
    // is chosen.
    return (dir_.path() / "OutputVideo" / (item.OutputName + item.OutputExt)).string();
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  testsupport::RecordedMessages recorded_{[](const std::string& t) { return t == "Cancel conversion?"; }};
  std::vector<std::string>& messages_ = recorded_.texts;
};

TEST_F(MainWindowRun, AddChooseConvertAndAsk) {
  auto w = Open();
  w->AddFiles({testsupport::Fixture("av.mp4"), testsupport::Fixture("wide.mkv"),
               testsupport::Fixture("audio.mp3"), testsupport::Fixture("random.avi")});
  ASSERT_EQ(w->TaskList().count(), 3);  // the random bytes are left out, and named
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"1 file could not be added: random.avi (not a media file)."}));
  messages_.clear();
  EXPECT_FALSE(w->LOGO_IMAGE->isVisible());
  int profile = ChooseAppleProfile(*w);
  const profiles::TFormat& f = w->Catalogue().Profiles[profile];
  EXPECT_EQ(f.categoryid, 7);
  // Choosing in the menu must reach the rows already in the list, not just the catalogue's current
  // profile.
  EXPECT_EQ(w->TaskList()[0].ProfileIndex, profile);

  w->run_button->click();
  ASSERT_TRUE(WaitIdle(*w));
  for (int i = 0; i < 3; ++i) {
    const tasks::TDVDItem& item = w->TaskList()[i];
    EXPECT_TRUE(item.Done) << i;
    EXPECT_EQ(item.Progress, 100) << i;
    // ffprobe names the container format of a file it can read, so this looks into the output
    // instead of merely checking that it exists.
    std::string probe = testsupport::RunCommand(
        "ffprobe -v error -show_entries format=format_name -of csv=p=0 '" + Output(item) + "'");
    EXPECT_FALSE(probe.empty()) << Output(item);
  }
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "3 tasks has been finished.\rDo you want to open output folder?");

  // Everything is converted now: a second run has nothing to do.
  messages_.clear();
  // All three rows are Done, so the click must bring the message and start nothing; the run button
  // is still visible right afterwards.
  w->run_button->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            "Please select at least ONE file to Run process!\r(Finished task can not be converted agian.)");
  EXPECT_TRUE(w->run_button->isVisible());
}

TEST_F(MainWindowRun, CancelLeavesNoPartialOutputAndNoQuestion) {
  auto w = Open();
  std::vector<std::string> files;
  // Four files, so that work is likely to be left when the cancel arrives.
  for (const char* f : {"av.mp4", "wide.mkv", "two_audio.mkv", "subs.mkv"})
    files.push_back(testsupport::Fixture(f));
  w->AddFiles(files);
  ASSERT_EQ(w->TaskList().count(), 4);
  ChooseAppleProfile(*w);
  w->run_button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->cancel_button->isVisible(); }, 60000));
  // The click asks "Cancel conversion?", which the recorder accepts; a refusal would let the batch
  // run on.
  w->cancel_button->click();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_TRUE(w->Run().RunCancelled());
  for (int i = 0; i < w->TaskList().count(); ++i) {
    const tasks::TDVDItem& item = w->TaskList()[i];
    if (item.Done) continue;  // a task may end before the stop reaches it
    // A stopped row goes back to 0 per cent and leaves no output behind, so it looks as if it had
    // never been started.
    EXPECT_EQ(item.Progress, 0) << i;
    EXPECT_FALSE(fs::exists(Output(item))) << Output(item);
  }
  for (const std::string& m : messages_)
    EXPECT_EQ(m.find("Do you want to open output folder?"), std::string::npos);
  EXPECT_TRUE(w->run_button->isEnabled());
}

// A killed run left a temporary output in the output folder; the window
// removes it when it starts, and nothing else there.
TEST_F(MainWindowRun, StartRemovesLeftoversOfAKilledRun) {
  // Makes the id of a process that has certainly ended: the child exits at once and waitpid
  // collects it.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const fs::path folder = dir_.path() / "OutputVideo";
  // The name carries the ended process's id, which marks it as a leftover. notes.part shares the
  // extension but not the pattern, so it counts as the user's own file and must survive.
  const fs::path stale = folder / ("clip.mp4.q" + std::to_string(ended) + "-1.part");
  const fs::path users = folder / "notes.part";
  for (const fs::path& f : {stale, users}) std::ofstream(f) << "x";
  // Both files have to exist before this, since the cleaning happens while the window starts.
  auto w = Open();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(users));
}

// The run's own controls, clicked as a user clicks them: Pause holds the
// batch and shows Resume, Resume lets it go on, "Stop after the running
// tasks" ends it once the running task is done; the title shows the batch.
TEST_F(MainWindowRun, PauseResumeAndStopAfterTheRunningTasks) {
  testsupport::TempDir sources;
  std::vector<std::string> files;
  files.push_back(sources.file("long0.mp4"));
  // Two minutes of test pattern at 25 frames a second make 3000 frames, enough to keep the first
  // task busy while the buttons are clicked. The other two sources are copies, which is quicker
  // than encoding them again.
  ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i testsrc2=s=320x240:r=25 -t 120 -c:v mpeg4 -q:v 5 '" +
                         files.back() + "'")
                            .c_str()),
            0);
  for (int i = 1; i < 3; ++i) {
    files.push_back(sources.file("long" + std::to_string(i) + ".mp4"));
    fs::copy_file(files[0], files.back());
  }
  // Written before the window opens, so the run finds it. With one task at a time, two are still
  // waiting when the stop is requested.
  settings::SettingsStore(dir_.path().string() + "/").SetBatchCount(1);  // one task at a time
  auto w = Open();
  w->AddFiles(files);
  ASSERT_EQ(w->TaskList().count(), 3);
  for (int i = 0; i < 3; ++i) w->TaskList()[i].Checked = true;
  ChooseAppleProfile(*w);  // a profile that converts, not one that copies
  w->run_button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->pause_button->isVisible(); }, 60000));
  EXPECT_FALSE(w->merge_button->isVisible());
  EXPECT_TRUE(w->stop_after_button->isVisible());
  // The button goes grey once the request is made. Pause and Resume must still work while the stop
  // is pending, which is why it is clicked first.
  w->stop_after_button->click();
  EXPECT_FALSE(w->stop_after_button->isEnabled());
  w->pause_button->click();
  EXPECT_TRUE(w->Encoder().Paused());
  EXPECT_TRUE(w->resume_button->isVisible());
  EXPECT_FALSE(w->pause_button->isVisible());
  w->resume_button->click();
  EXPECT_FALSE(w->Encoder().Paused());
  EXPECT_TRUE(w->pause_button->isVisible());
  // The title shows a percentage during the batch and must return to the bare program name once
  // the run is over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowTitle().contains(" % "); }, 10000))
      << w->windowTitle().toStdString();
  ASSERT_TRUE(WaitIdle(*w));
  int done = 0;
  for (int i = 0; i < 3; ++i) {
    const tasks::TDVDItem& item = w->TaskList()[i];
    done += item.Done;
    if (!item.Done) {
      // Tasks that were not reached stay checked, so the next run would pick them up.
      EXPECT_TRUE(item.Checked) << i;
    }
  }
  // The running task must finish, so at least one is done; fewer than three shows that the stop
  // held back the rest.
  EXPECT_GE(done, 1);
  EXPECT_LT(done, 3) << "tasks that had not started were started";
  EXPECT_EQ(w->windowTitle(), "Quintara");
  EXPECT_FALSE(w->pause_button->isVisible());
  EXPECT_TRUE(w->merge_button->isVisible());
  for (const std::string& m : messages_)
    EXPECT_EQ(m.find("Do you want to open output folder?"), std::string::npos);
}

TEST_F(MainWindowRun, NothingCheckedAsksForOneFile) {
  auto w = Open();
  w->AddFiles({testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 1);
  w->TaskList()[0].Checked = false;
  w->run_button->click();
  ASSERT_EQ(messages_.size(), 1u);
  // Searching backwards from position 0 can match at the very start alone, so a result of 0 means
  // that the message begins with this text.
  EXPECT_EQ(messages_[0].rfind("Please select at least ONE file", 0), 0u);
}

}  // namespace

namespace {

TEST_F(MainWindowRun, ClosingDuringARunAsksAndDecliningKeepsItGoing) {
  auto w = Open();
  w->AddFiles(
      {testsupport::Fixture("av.mp4"), testsupport::Fixture("wide.mkv"), testsupport::Fixture("subs.mkv")});
  ChooseAppleProfile(*w);
  w->run_button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->cancel_button->isVisible(); }, 60000));
  // The answerer declines everything but "Cancel conversion?".
  w->yyysys_max->click();
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Conversion in progress, are you sure exit?");
  EXPECT_TRUE(w->isVisible());
  // After the refusal the run must go on to its normal end, with all three rows converted.
  ASSERT_TRUE(WaitIdle(*w));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w->TaskList()[i].Done) << i;
}

}  // namespace

namespace {

// A deleted output folder is made again when the run starts; a folder that
// cannot be made fails the task with a message that says why.
TEST_F(MainWindowRun, TheOutputFolderIsMadeAgainOrTheFailureSaysWhy) {
  auto w = Open();
  w->AddFiles({testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w->TaskList().count(), 1);
  const fs::path gone = dir_.path() / "Gone";
  fs::create_directory(gone);
  w->Edit1->setText(QString::fromStdString(gone.string() + "/"));
  // The folder is removed after its path was entered, so it is the run, not the edit box, that
  // finds it missing.
  fs::remove(gone);
  w->run_button->click();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_TRUE(w->TaskList()[0].Done);
  EXPECT_TRUE(fs::exists(gone / (w->TaskList()[0].OutputName + w->TaskList()[0].OutputExt)));

  messages_.clear();
  // A finished row is skipped by a run, so the mark is cleared to convert the same file again.
  w->TaskList()[0].Done = false;
  // No folder can be made beneath a regular file, whatever rights the user has, so creating "out"
  // there is sure to fail.
  std::ofstream(dir_.path() / "plain_file") << "x";
  w->Edit1->setText(QString::fromStdString((dir_.path() / "plain_file" / "out").string() + "/"));
  w->run_button->click();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_FALSE(w->TaskList()[0].Done);
  // The failure message must be the whole output: no finishing question follows when nothing was
  // converted.
  ASSERT_EQ(messages_.size(), 1u);
  const std::string& m = messages_[0];
  EXPECT_NE(m.find(" can not be convert, click 'Ok' button continue."), std::string::npos) << m;
  EXPECT_NE(m.find("continue.\rThe output folder does not exist."), std::string::npos) << m;
}

// A download control whose Terminate() does nothing, so a row can count as downloading without a
// thread or a network.
struct StillDownloading : tasks::DownloadControl {
  void Terminate() override {}
};

TEST_F(MainWindowRun, ClosingWithADownloadRunningAsksAndDecliningKeepsIt) {
  auto w = Open();
  auto item = std::make_unique<tasks::TDVDItem>();
  item->Downloading = true;
  auto running = std::make_shared<StillDownloading>();
  item->DownloadThread = running;
  w->TaskList().Append(std::move(item));
  // The recorder declines this question, so the window must stay open with the row untouched.
  w->yyysys_max->click();
  EXPECT_EQ(messages_, std::vector<std::string>{tasks::kDownloadsExitQuestion});
  EXPECT_TRUE(w->isVisible()) << "declined: the window stays";
  // A download that failed or ended is nothing to lose.
  w->TaskList()[0].DownloadFailed = true;
  messages_.clear();
  w->yyysys_max->click();
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
