#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "maintenance/update_install.h"
#include "maintenance/windows/new_version_dialog.h"
#include "maintenance/windows/no_update_dialog.h"
#include "maintenance/windows/update_controller.h"
#include "maintenance/windows/update_download_dialog.h"
#include "settings/settings_store.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/release_kit.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;
using namespace maintenance;

namespace {

struct UpdateDialogs : testing::Test {
  testsupport::TempDir dir;
  std::string folder = dir.path().string() + "/";
  settings::SettingsStore store{folder};
  QWidget main_window;
  ui::TForm_Tips tips;
  QStringList messages;
  QStringList titles;  // of the messages, in their order
  void SetUp() override {
    tips.SetAnswerer([this](ui::TForm_Tips& t) {
      messages << t.MemoLines().join("\r");
      titles << t.Title();
      return true;
    });
    ui::SetMessageDialog(&tips);
  }
  void TearDown() override { ui::SetMessageDialog(nullptr); }

  // Runs `check` and answers the first dialog it opens with `answer`,
  // returning that dialog's object name ("" when none opened).
  QString CheckAndAnswer(UpdateController& c, bool interactive, std::function<void(QDialog*)> answer) {
    QString shown;
    // CheckForUpdate does not return while its modal dialog is open, so the answer has to come
    // from a timer that fires inside that dialog's event loop.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // A non-empty name marks the first dialog as answered. Later ticks leave further dialogs
        // alone, so those have to close by themselves.
        if (shown.isEmpty()) {
          shown = d->objectName();
          answer(d);
        }
      }
    });
    poll.start();
    c.CheckForUpdate(interactive);
    return shown;
  }
};

// A file that cannot be opened reads as "", so a missing file fails the comparison instead of
// throwing.
std::string ReadFileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

UpdateCheckResult With(UpdateCheckStatus s, UpdateManifest m = {}) {
  UpdateCheckResult r;
  r.Status = s;
  r.Manifest = std::move(m);
  return r;
}

TEST_F(UpdateDialogs, EachAnswerOfTheEndpointShowsItsDialogOrMessage) {
  UpdateManifest newer{2.0, "Faster conversions.\n", "http://example.invalid/notes", {}};
  struct Case {
    UpdateCheckResult result;
    bool interactive;
    QString dialog;
    QStringList messages;
  } cases[] = {
      {With(UpdateCheckStatus::kNewer, newer), true, "TForm_havenew", {}},
      {With(UpdateCheckStatus::kNewer, newer), false, "TForm_havenew", {}},
      {With(UpdateCheckStatus::kNotNewer), true, "TForm_nonew", {}},
      {With(UpdateCheckStatus::kNotNewer), false, "", {}},
      {With(UpdateCheckStatus::kNothingFetched),
       true,
       "",
       {"Can not updating, please check your network connection!"}},
      {With(UpdateCheckStatus::kNothingFetched), false, "", {}},
      {With(UpdateCheckStatus::kNotConfigured), true, "", {"No update server is configured."}},
      {With(UpdateCheckStatus::kNotConfigured), false, "", {}},
      {With(UpdateCheckStatus::kDamaged),
       true,
       "",
       {"The update is damaged or not from the publisher; nothing was changed."}},
      {With(UpdateCheckStatus::kDamaged), false, "", {}},
      {With(UpdateCheckStatus::kUnreadable), true, "", {"Server is unavailable, please try again later!"}},
  };
  for (const Case& c : cases) {
    messages.clear();
    titles.clear();
    UpdateController controller(store, &main_window);
    controller.SetChecker([&](const UpdateSource&, double installed) {
      EXPECT_DOUBLE_EQ(installed, 1.0);
      return c.result;
    });
    QString shown = CheckAndAnswer(controller, c.interactive, [](QDialog* d) { d->reject(); });
    EXPECT_EQ(shown, c.dialog) << int(c.result.Status) << " " << c.interactive;
    EXPECT_EQ(messages, c.messages) << int(c.result.Status);
    // The update check's own two messages are titled "Tips".
    for (int i = 0; i < messages.size() && i < titles.size(); ++i)
      if (messages[i].startsWith("Can not updating") || messages[i].startsWith("Server is unavailable")) {
        EXPECT_EQ(titles[i], "Tips") << messages[i].toStdString();
      }
    if (c.dialog == "TForm_havenew") {
      EXPECT_EQ(controller.havenew->Label1->text(), "Faster conversions.");
      EXPECT_TRUE(controller.havenew->Label2->text().contains("http://example.invalid/notes"));
    }
    EXPECT_FALSE(controller.Checking());
  }
}

TEST_F(UpdateDialogs, AnInstalledCopyAsksNoEndpointAndSaysWhereItsUpdatesComeFrom) {
  settings::UserFolders installed_folders = settings::InsideProgramFolder(folder);
  installed_folders.Installed = true;
  settings::SettingsStore installed(installed_folders);
  for (bool interactive : {true, false}) {
    messages.clear();
    UpdateController controller(installed, &main_window);
    bool asked = false;
    controller.SetChecker([&](const UpdateSource&, double) {
      asked = true;
      return With(UpdateCheckStatus::kNewer, {2.0, "New.\n", "", {}});
    });
    EXPECT_EQ(CheckAndAnswer(controller, interactive, [](QDialog* d) { d->reject(); }), "");
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages, interactive ? QStringList{kPackageManagedText} : QStringList{}) << interactive;
  }
}

// A publisher on the loopback address with a newer version of two files,
// signed by the release tool.
struct PublishedUpdate {
  testsupport::ReleaseKit kit;
  testsupport::LoopbackServer server;
  testsupport::TempDir program;
  explicit PublishedUpdate(bool tamper) {
    testsupport::WriteBytes(program.path() / "format.dat", "new catalogue");
    testsupport::WriteBytes(program.path() / "Data" / "oldfilm.dat", "new overlay");
    testsupport::ReleaseKit::Serve(server, kit.Make(program.path(), "2.0", "--notes 'New things.'"));
    if (tamper) server.Put("/update/vantro/files/Data/oldfilm.dat", "tampered overlay");
  }
};

TEST_F(UpdateDialogs, ADownloadedUpdateGoesToTheUpgraderAndATamperedOneIsRefused) {
  for (bool tamper : {false, true}) {
    SCOPED_TRACE(tamper);
    messages.clear();
    titles.clear();
    PublishedUpdate update(tamper);
    fs::remove(dir.path() / "version.txt");  // the first round installed 2.0
    std::ofstream(dir.path() / "format.dat") << "old catalogue";
    std::ofstream(dir.path() / "Se001.ini") << "[Links]\nUpdateHost=" << update.server.Endpoint()
                                            << "\nPublisherKey=" << update.kit.Key() << "\n";
    store.SetDateCount(5);
    UpdateController controller(store, &main_window);
    QStringList started;
    bool ended = false;
    controller.updata->SetStarter([&](const QString& program, const QStringList& args) {
      started << program << args;
      return true;
    });
    controller.SetEndProgram([&] { ended = true; });
    QString shown = CheckAndAnswer(controller, true, [](QDialog* d) { d->accept(); });
    EXPECT_EQ(shown, "TForm_havenew");
    EXPECT_EQ(ReadFileText(dir.path() / "format.dat"), "old catalogue");  // live files untouched
    if (!tamper) {
      EXPECT_EQ(messages, QStringList{"Downloading finished, the software will restart to complete update."});
      EXPECT_EQ(titles, QStringList{"Tips"});
      ASSERT_EQ(started.size(), 2);
      EXPECT_EQ(started[0], QString::fromStdString(folder) + "upgrade");
      EXPECT_TRUE(ended);
      EXPECT_EQ(controller.updata->Label3->text(), "100 %");
      EXPECT_EQ(controller.updata->Label1->text(), "[3/3]");
      EXPECT_EQ(store.DateCount(), 0);
      EXPECT_EQ(ReadFileText(UpdateDatPath(folder)), "quintara\n" + folder + "Data/oldfilm.dat\n" + folder +
                                                         "format.dat\n" + folder + "version.txt\n");
      EXPECT_EQ(ReadFileText(StagedPathFor(folder, folder + "Data/oldfilm.dat")), "new overlay");
      // What the upgrader then does with it.
      EXPECT_EQ(InstallStagedUpdate(folder, update.kit.Key()).Result, InstallResult::kInstalled);
      EXPECT_EQ(ReadFileText(dir.path() / "format.dat"), "new catalogue");
      EXPECT_EQ(ReadFileText(dir.path() / "version.txt"), "2.0\n");
    } else {
      // The reason goes on a second line.
      EXPECT_EQ(
          messages,
          QStringList{
              "Downloading error! Please try again later.\rData/oldfilm.dat does not match the release."});
      EXPECT_EQ(titles, QStringList{"Quintara"});
      EXPECT_TRUE(started.isEmpty());
      EXPECT_FALSE(ended);
      EXPECT_FALSE(fs::exists(UpdateDatPath(folder)));
      EXPECT_FALSE(fs::exists(StagingFolder(folder)));
      EXPECT_EQ(store.DateCount(), 5);
    }
  }
}

}  // namespace
