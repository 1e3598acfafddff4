// The task list across sessions through the real window: kept on disk while
// the program runs, offered back at the next start.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/saved_session.h"
#include "app/task_list_keeper.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/task_list_file.h"
#include "tasks/windows/task_list_view.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ProgramFolderScope;

// Initialise() returns "001" without the data part and "003" without the catalogue, so the tests
// need both to get past their first assertion.
constexpr int kParts =
    ProgramFolderScope::kData | ProgramFolderScope::kCatalogue | ProgramFolderScope::kOutputVideo;

// The closing slash is required because names are appended directly, as in Folder(dir) +
// "not_a_folder/".
std::string Folder(const ProgramFolderScope& dir) { return dir.path().string() + "/"; }

// One session: a window whose list the keeper writes, as the program runs it.
void RunSession(const ProgramFolderScope& dir, const std::function<void(app::TOrvane&)>& use) {
  // Destruction runs in reverse order: the keeper goes first, while the window's list still
  // exists, and the recorder goes last, after the window.
  testsupport::RecordedMessages recorded;
  app::TOrvane w;
  // A failed ASSERT leaves only this helper: `use` is not called, but the calling test carries on.
  ASSERT_EQ(w.Initialise(), "");
  w.show();
  app::TaskListKeeper keeper(w.TaskList(), app::TaskListFile(Folder(dir)));
  keeper.Start(20);
  use(w);
  // Flushing first makes the error check cover the last changes as well.
  keeper.Flush();
  EXPECT_EQ(keeper.LastError(), "");
}

// The first session edits two items and the second start must bring them back, one with its source
// file deleted in between. The sources are copies in a temp folder, so deleting one leaves the
// fixture alone.
TEST(SavedSession, TheListComesBackAsItWasWhenTheUserSaysYes) {
  ProgramFolderScope dir(kParts);
  testsupport::TempDir sources;
  const std::string a = sources.file("a.mp4"), b = sources.file("b.mkv");
  fs::copy_file(testsupport::Fixture("av.mp4"), a);
  fs::copy_file(testsupport::Fixture("wide.mkv"), b);
  RunSession(dir, [&](app::TOrvane& w) {
    w.AddFiles({a, b});
    ASSERT_EQ(w.TaskList().count(), 2);
    w.TaskList()[1].Trimmed = true;
    w.TaskList()[1].TrimStart = 1'000'000;
    w.TaskList()[1].TrimEnd = 2'000'000;
    w.TaskList()[1].Checked = true;
    // This field is set last and is the one the wait below looks for. Nothing here tells the
    // keeper about the edits.
    w.TaskList()[0].SaturationLevel = 40;
    // The keeper writes changes while the program runs, not only at its end.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // The file is opened afresh on each try. While it does not exist the text is empty, so
          // the wait goes on.
          std::ifstream in(dir.file("TaskList.json"));
          std::string text((std::istreambuf_iterator<char>(in)), {});
          // The match depends on the exact layout of the JSON, with one space after the colon.
          return text.find("\"SaturationLevel\": 40") != std::string::npos;
        },
        5000));
  });
  fs::remove(a);  // gone before the next start

  // Only this exact question gets a yes. With other wording the answer is no and the list stays
  // empty.
  testsupport::RecordedMessages recorded(
      [](const std::string& text) { return text == "Restore the tasks of your last session?"; });
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  w.show();
  app::OfferSavedTasks(w, Folder(dir));
  EXPECT_EQ(recorded.texts, std::vector<std::string>{"Restore the tasks of your last session?"});
  ASSERT_EQ(w.TaskList().count(), 2);
  EXPECT_EQ(w.TaskList()[0].SourcePath, a);
  // An item whose source is gone keeps its place, path and settings, but comes back unchecked and
  // with a status that tells why.
  EXPECT_EQ(w.TaskList()[0].StatusText, tasks::kSourceChangedText);
  EXPECT_FALSE(w.TaskList()[0].Checked);
  EXPECT_EQ(w.TaskList()[0].SaturationLevel, 40);
  EXPECT_EQ(w.TaskList()[1].SourcePath, b);
  EXPECT_TRUE(w.TaskList()[1].Trimmed);
  EXPECT_EQ(w.TaskList()[1].TrimEnd, 2'000'000);
  EXPECT_TRUE(w.TaskList()[1].Checked);
  // Restored tasks must also move the window out of its empty state, in which the logo shows.
  EXPECT_FALSE(w.LOGO_IMAGE->isVisible());
  EXPECT_TRUE(w.run_button->isEnabled());
}

TEST(SavedSession, NoKeepsThePreviousListOnceAndADamagedOneIsSetAside) {
  ProgramFolderScope dir(kParts);
  RunSession(dir, [&](app::TOrvane& w) { w.AddFiles({testsupport::Fixture("av.mp4")}); });
  ASSERT_TRUE(fs::exists(dir.file("TaskList.json")));
  {
    // With no answer function given, the recorder's reply counts as a no.
    testsupport::RecordedMessages declined;
    app::TOrvane w;
    ASSERT_EQ(w.Initialise(), "");
    app::OfferSavedTasks(w, Folder(dir));
    EXPECT_EQ(declined.texts.size(), 1u);
    EXPECT_TRUE(w.TaskList().empty());
  }
  // Declining moves the list to another name, so the next start does not ask about it again.
  EXPECT_FALSE(fs::exists(dir.file("TaskList.json")));
  EXPECT_TRUE(fs::exists(dir.file("TaskList.previous.json")));

  // The first text breaks off inside an item; the second is well-formed JSON with version 7
  // instead of 1. Both must be treated as damaged.
  for (const char* text : {"{\"version\":1,\"items\":[{", "{\"version\":7,\"items\":[]}"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(dir.file("TaskList.json")) << text;
    testsupport::RecordedMessages notices([](const std::string&) { return true; });
    app::TOrvane w;
    ASSERT_EQ(w.Initialise(), "");
    app::OfferSavedTasks(w, Folder(dir));
    ASSERT_EQ(notices.texts.size(), 1u) << text;
    EXPECT_NE(notices.texts[0].find("TaskList.damaged.json"), std::string::npos) << notices.texts[0];
    EXPECT_TRUE(w.TaskList().empty());
    // On the second pass the damaged copy of the first is still there, so this check is what shows
    // that the new file was moved too.
    EXPECT_FALSE(fs::exists(dir.file("TaskList.json")));
    EXPECT_TRUE(fs::exists(dir.file("TaskList.damaged.json")));
  }
  // Nothing saved, nothing asked.
  testsupport::RecordedMessages silent;
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  // The previous and damaged copies are still in the folder and must not cause an offer.
  app::OfferSavedTasks(w, Folder(dir));
  EXPECT_TRUE(silent.texts.empty());
}

TEST(SavedSession, HandedFilesWaitForAModalWindowToClose) {
  ProgramFolderScope dir(kParts);
  testsupport::RecordedMessages recorded;
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  w.show();
  QDialog modal(&w);
  modal.setModal(true);
  modal.show();
  // Two separate calls while the dialog is open: both must be held, and their order kept.
  w.AddHandedFiles({testsupport::Fixture("av.mp4")});
  w.AddHandedFiles({testsupport::Fixture("wide.mkv")});
  // Runs the event loop, so that an addition merely postponed to it would show up here.
  QTest::qWait(50);
  EXPECT_TRUE(w.TaskList().empty()) << "nothing changes under a modal window";
  modal.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TaskList().count() == 2; }, 5000));
  EXPECT_EQ(w.TaskList()[1].SourcePath, testsupport::Fixture("wide.mkv"));
  EXPECT_TRUE(w.TaskList()[0].Checked);
}

// A list that cannot be written (here its folder is a file) is told once,
// however many writes fail, and the window goes on.
TEST(SavedSession, AListThatCannotBeSavedIsToldOnce) {
  ProgramFolderScope dir(kParts);
  // A plain file where a folder is expected makes writing fail whatever rights the user has.
  std::ofstream(dir.file("not_a_folder")) << "x";
  testsupport::RecordedMessages recorded;
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  w.show();
  app::TaskListKeeper keeper(w.TaskList(), app::TaskListFile(Folder(dir) + "not_a_folder/"));
  // Connected before the keeper starts, so that the first failure is not missed.
  app::NoticeUnsavedTasks(keeper, w);
  keeper.Start(20);
  w.AddFiles({testsupport::Fixture("av.mp4")});
  keeper.Flush();
  w.AddFiles({testsupport::Fixture("wide.mkv")});
  // Each addition is followed by a flush, which gives at least two failed writes for one message.
  keeper.Flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded.texts.empty(); }, 5000));
  // Leaves time for a wrong second message to arrive before they are counted.
  QTest::qWait(50);
  ASSERT_EQ(recorded.texts.size(), 1u);
  // rfind with position 0 tests that the text starts with the constant.
  EXPECT_EQ(recorded.texts[0].rfind(app::kTaskListNotSaved, 0), 0u) << recorded.texts[0];
  EXPECT_NE(recorded.texts[0].find("\n("), std::string::npos) << "with its reason: " << recorded.texts[0];
  EXPECT_FALSE(keeper.LastError().empty());
  EXPECT_EQ(w.TaskList().count(), 2);
}

}  // namespace
