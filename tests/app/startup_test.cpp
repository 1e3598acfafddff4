#include "app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/splash_screen.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;

namespace {

// A program folder in a temp folder, with the parts a test asks for.
// The skin pictures are loaded again from each folder.
class ProgramFolder : public testsupport::ProgramFolderScope {
 public:
  // The base class sets up the folder before this body runs, so pictures cached from an earlier
  // folder are dropped with the new one in place.
  ProgramFolder(bool data, bool catalogue)
      : ProgramFolderScope((data ? kData : kNone) | (catalogue ? kCatalogue : kNone)) {
    ui::ClearSkinCache();
  }
  // Runs before the base class's destructor, so no picture of this folder stays cached for the
  // next.
  ~ProgramFolder() { ui::ClearSkinCache(); }
};

TEST(Startup, InitialisationFailuresGiveTheirCodes) {
  {
    // A good folder first: the libraries loaded for it must not hide the
    // missing Data folder of the next one.
    ProgramFolder folder(true, true);
    app::TOrvane w;
    EXPECT_EQ(w.Initialise(), "");
  }
  {
    ProgramFolder folder(false, true);
    app::TOrvane w;
    EXPECT_EQ(w.Initialise(), "001");
  }
  {
    ProgramFolder folder(true, false);
    app::TOrvane w;
    EXPECT_EQ(w.Initialise(), "003");
  }
  {
    ProgramFolder folder(true, true);
    fs::remove(folder.path() / "Data" / "oldfilm.dat");
    app::TOrvane w;
    EXPECT_EQ(w.Initialise(), "005");
  }
  {
    ProgramFolder folder(true, false);
    std::ofstream(folder.path() / "format.dat") << "<Product>\n<broken record>\n";
    app::TOrvane w;
    EXPECT_EQ(w.Initialise(), "003");
  }
}

TEST(Startup, InitialisationShowsTheStoredProfileAndOutputFolder) {
  ProgramFolder folder(true, true);
  fs::create_directory(folder.path() / "OutputVideo");
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  ASSERT_GT(w.Catalogue().Profiles.size(), 0u);
  EXPECT_EQ(w.Catalogue().CurrentProfile, 0);
  EXPECT_EQ(w.Edit1->text().toStdString(), folder.path().string() + "/OutputVideo/");
  EXPECT_TRUE(w.Label1->text().startsWith("Format: "));
  // The window has not been shown, so isVisible would be false for every child. isVisibleTo asks
  // whether the logo would show along with the window.
  EXPECT_TRUE(w.LOGO_IMAGE->isVisibleTo(&w));
}

TEST(Startup, StoredProfileOutOfRangeFallsBackToTheFirst) {
  ProgramFolder folder(true, true);
  // Written before the window exists, because Initialise reads the stored profile. An index of
  // 100000 lies past the end of the catalogue.
  settings::SettingsStore(folder.path().string()).SetDefaultProfile(100000);
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  EXPECT_EQ(w.Catalogue().CurrentProfile, 0);
}

TEST(Startup, FirstShowCountsTheDayOnce) {
  ProgramFolder folder(true, true);
  settings::SettingsStore store(folder.path().string());
  store.SetAutoupdata(0);  // every day: the first show of a new day checks
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  int checks = 0;
  w.SetAutomaticUpdateCheck([&] { ++checks; });
  w.show();
  // Not inside the show: an update it hands over ends the program by
  // closing the window, which only works from the running loop.
  EXPECT_EQ(checks, 0);
  w.hide();
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(w.FirstShow());
  EXPECT_EQ(store.Date().size(), 10u);
}

TEST(Startup, ReleaseEmptiesTheMergeFolderButKeepsReadOnlyFilesAndFolders) {
  ProgramFolder folder(true, true);
  fs::path merge = folder.path() / "MergeVideo";
  fs::create_directories(merge / "sub");
  std::ofstream(merge / "part1.mp4") << "x";
  std::ofstream(merge / "kept.mp4") << "x";
  // On POSIX systems removing a file depends on the rights of its folder, not of the file. The
  // file therefore survives only if the clean-up looks at the missing write right itself.
  fs::permissions(merge / "kept.mp4", fs::perms::owner_read);
  {
    // The scope destroys the window before the folder is looked at.
    app::TOrvane w;
    ASSERT_EQ(w.Initialise(), "");
  }
  EXPECT_FALSE(fs::exists(merge / "part1.mp4"));
  EXPECT_TRUE(fs::exists(merge / "kept.mp4"));
  EXPECT_TRUE(fs::exists(merge / "sub"));
}

TEST(Splash, FadesHoldsAndAnswersClicks) {
  testsupport::TempDir dir;
  QPixmap(40, 30).save(QString::fromStdString(dir.file("splash.png")), "PNG");
  app::TLOGO_FLASH splash(QString::fromStdString(dir.file("splash.png")));
  QSignalSpy closed(&splash, &app::TLOGO_FLASH::Closed);
  splash.Start();
  EXPECT_EQ(splash.phase(), app::TLOGO_FLASH::kFadingIn);
  int ticks = 0;
  // No event loop runs here, so the phase moves only with these calls. The limit of 100 ends the
  // loop if the fade gets stuck.
  while (splash.phase() == app::TLOGO_FLASH::kFadingIn && ticks < 100) {
    splash.FadeTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 19);  // 0, 15, ... 270 drawn in 18 ticks, then the hold
  // The fade counts up to 270, past the largest opacity, so the value has to be held at 255.
  EXPECT_EQ(splash.opacity(), 255);
  splash.HoldElapsed();
  EXPECT_EQ(splash.phase(), app::TLOGO_FLASH::kFadingOut);
  ticks = 0;
  while (splash.phase() != app::TLOGO_FLASH::kClosed && ticks < 100) {
    splash.FadeTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 26);
  EXPECT_EQ(closed.count(), 1);

  app::TLOGO_FLASH clicked(QString::fromStdString(dir.file("splash.png")));
  clicked.Start();
  clicked.FadeTick();
  // A press during the fade-in jumps to full opacity and starts the hold at once, after a single
  // tick here.
  clicked.Press();
  EXPECT_EQ(clicked.opacity(), 255);
  EXPECT_EQ(clicked.phase(), app::TLOGO_FLASH::kHolding);
  clicked.Release();  // the same click keeps the hold
  EXPECT_EQ(clicked.phase(), app::TLOGO_FLASH::kHolding);
  clicked.Press();  // a click during the hold fades out at once
  EXPECT_EQ(clicked.phase(), app::TLOGO_FLASH::kFadingOut);
}

TEST(Splash, MissingPictureClosesAtOnce) {
  app::TLOGO_FLASH splash("/nonexistent/App_date.dat");
  QSignalSpy closed(&splash, &app::TLOGO_FLASH::Closed);
  // Without a picture there is nothing to fade, so RunModal has to return by itself; if it waited,
  // the test would hang.
  splash.RunModal();
  EXPECT_EQ(closed.count(), 1);
}

TEST(SingleInstance, SecondLaunchRaisesTheFirstOnlyForTheSameExecutable) {
  testsupport::TempDir dir;
  QString folder = QString::fromStdString(dir.path().string());
  app::SingleInstance first("Belmire Orvane", folder);
  first.SetOwnExecutable("/opt/quintara/quintara");
  ASSERT_TRUE(first.Acquire());
  app::SingleInstance second("Belmire Orvane", folder);
  EXPECT_FALSE(second.Acquire());
  QSignalSpy raised(&first, &app::SingleInstance::RaiseRequested);
  ASSERT_TRUE(second.NotifyRunning("/opt/other/quintara"));
  EXPECT_FALSE(raised.wait(300));
  ASSERT_TRUE(second.NotifyRunning("/opt/quintara/quintara"));
  EXPECT_TRUE(raised.wait(2000));

  // Files come after the path, absolute; a name with a line break cannot.
  QSignalSpy handed(&first, &app::SingleInstance::FilesHanded);
  ASSERT_TRUE(second.NotifyRunning("/opt/quintara/quintara", {"/m/a b.mp4", "rel.mkv", "/m/x\ny.avi"}));
  ASSERT_TRUE(handed.wait(2000));
  EXPECT_EQ(handed[0][0].toStringList(),
            (QStringList{"/m/a b.mp4", QFileInfo("rel.mkv").absoluteFilePath()}));
  ASSERT_TRUE(second.NotifyRunning("/opt/other/quintara", {"/m/a.mp4"}));
  EXPECT_FALSE(handed.wait(300));
}

}  // namespace

namespace {

// The whole start-up with a broken program folder: the failure is shown
// once, with its code, and the program ends without a main window.
TEST(StartupFailure, IsShownAndEndsTheProgram) {
  struct Case {
    bool data, catalogue;
    const char* code;
  } cases[] = {{false, true, "001"}, {true, false, "003"}};
  for (const Case& c : cases) {
    ProgramFolder folder(c.data, c.catalogue);
    testsupport::TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);  // Qt refuses a runtime folder others can read
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    std::vector<QString> shown;
    // Answers each dialog in code, so RunApplication does not wait for a click, and keeps its
    // title.
    ui::TForm_Tips::SetDefaultAnswerer([&](ui::TForm_Tips& t) {
      shown.push_back(t.windowTitle());
      return true;
    });
    int status = app::RunApplication(*qApp);
    // The answerer holds a reference to shown, so it is removed before that vector goes out of
    // scope.
    ui::TForm_Tips::SetDefaultAnswerer({});
    EXPECT_EQ(status, 1) << c.code;
    // ASSERT, because the next line reads shown[0].
    ASSERT_EQ(shown.size(), 1u) << c.code;
    EXPECT_EQ(shown[0], QString("Initialization failed, please reinstall! Code=") + c.code);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  }
}

}  // namespace
